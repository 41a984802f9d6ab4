// Settings files in the encodings editors write: read in their own encoding and written
// back in it, never in two.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/cp932.h"
#include "platform/ini_file.h"
#include "platform/text_encoding.h"
#include "support/CrashStates.h"
#include "support/TempFolder.h"

using platform::IniFile;
using platform::TextEncoding;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

struct FileEncoding {
    const char* what;
    TextEncoding encoding;
    // UTF-8 text as the file's bytes, mark included.
    std::function<std::string(const std::string&)> bytesOf;
};

std::string asUtf16(const std::string& text, bool bigEndian) {
    return std::string(bigEndian ? "\xFE\xFF" : "\xFF\xFE") + platform::utf8ToUtf16(text, bigEndian).value();
}

const FileEncoding kEncodings[] = {
    {"cp932", TextEncoding::Cp932, [](const std::string& t) { return platform::utf8ToCp932(t).value(); }},
    {"utf8", TextEncoding::Utf8, [](const std::string& t) { return t; }},
    {"utf8_with_mark", TextEncoding::Utf8WithMark, [](const std::string& t) { return "\xEF\xBB\xBF" + t; }},
    {"utf16le", TextEncoding::Utf16Le, [](const std::string& t) { return asUtf16(t, false); }},
    {"utf16be", TextEncoding::Utf16Be, [](const std::string& t) { return asUtf16(t, true); }},
};

class IniFileEncoding : public ::testing::TestWithParam<FileEncoding> {
protected:
    TempFolder folder;
    std::string path = folder / "morapack.ini";
};

TEST_P(IniFileEncoding, IsReadAndWrittenBackInItsOwnEncoding) {
    const FileEncoding& e = GetParam();
    // What a user types in an editor: the mask codes, a comment, a folder.
    writeFile(path, e.bytesOf("; マスクの値\n"
                              "[マスク]\n"
                              "コード１=0x12345678\n"
                              "コード２ = 0x9ABCDEF0\n"
                              "\n"
                              "[設定]\n"
                              "素材フォルダ=/home/素材/\n"));
    IniFile ini(path);
    EXPECT_EQ(ini.encoding(), e.encoding);
    EXPECT_EQ(std::uint32_t(ini.readInteger("マスク", "コード１", 0)), 0x12345678u);
    EXPECT_EQ(std::uint32_t(ini.readInteger("マスク", "コード２", 0)), 0x9ABCDEF0u);
    EXPECT_EQ(ini.readString("設定", "素材フォルダ", ""), "/home/素材/");

    // What the window writes at exit: a changed value in place, a key added to a
    // section, a new section.
    ini.writeString("設定", "素材フォルダ", "/home/テクスチャ/");
    ini.writeBool("マスク", "追加", true);
    ini.writeInteger("表示", "縦位置", 120);
    ASSERT_TRUE(ini.updateFile());
    EXPECT_EQ(readFile(path), e.bytesOf("; マスクの値\r\n"
                                        "[マスク]\r\n"
                                        "コード１=0x12345678\r\n"
                                        "コード２ = 0x9ABCDEF0\r\n"
                                        "追加=1\r\n"
                                        "\r\n"
                                        "[設定]\r\n"
                                        "素材フォルダ=/home/テクスチャ/\r\n"
                                        "[表示]\r\n"
                                        "縦位置=120\r\n"));
    IniFile reread(path);
    EXPECT_EQ(reread.encoding(), e.encoding);
    EXPECT_EQ(reread.readInteger("表示", "縦位置", 0), 120);
}

TEST_P(IniFileEncoding, HoldsWhatItsEncodingHolds) {
    const FileEncoding& e = GetParam();
    writeFile(path, e.bytesOf("[設定]\n"));
    IniFile ini(path);
    // A folder CP932 has no form for: a Unicode file keeps it, a CP932 file cannot.
    const std::string folderName = "/home/José/😀/";
    const bool unicode = e.encoding != TextEncoding::Cp932;
    EXPECT_EQ(ini.canHold(folderName), unicode);
    EXPECT_TRUE(ini.canHold("/home/素材/"));
    ini.writeString("設定", "素材フォルダ", folderName);
    EXPECT_EQ(ini.readString("設定", "素材フォルダ", ""), unicode ? folderName : "/home/Jos?/?/");
    ASSERT_TRUE(ini.updateFile());
    EXPECT_EQ(IniFile(path).readString("設定", "素材フォルダ", ""), unicode ? folderName : "/home/Jos?/?/");
}

TEST_P(IniFileEncoding, LongValuesAreCutWithoutSplittingACharacter) {
    const FileEncoding& e = GetParam();
    std::string kana;
    for (int i = 0; i < 3000; ++i) kana += "あ";
    writeFile(path, e.bytesOf("[s]\nkana=" + kana + "\n"));
    const std::string value = IniFile(path).readString("s", "kana", "");
    // The profile functions' buffer: 2047 bytes of a CP932 file, 2047 characters of a
    // Unicode one.
    const std::size_t characters = e.encoding == TextEncoding::Cp932 ? 1023 : 2047;
    std::string expected;
    for (std::size_t i = 0; i < characters; ++i) expected += "あ";
    EXPECT_EQ(value, expected);
}

INSTANTIATE_TEST_SUITE_P(Ini, IniFileEncoding, ::testing::ValuesIn(kEncodings),
                         [](const ::testing::TestParamInfo<FileEncoding>& info) { return info.param.what; });

class IniFileDamaged : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = folder / "morapack.ini";
};

// A UTF-16 file with a unit that is no character could not be written back as it was:
// what it holds is read, but the file is never written over.
TEST_F(IniFileDamaged, Utf16FileThatIsNoValidUtf16IsReadButNeverWrittenOver) {
    const std::string lone = std::string("\x00\xDC", 2);  // a low surrogate alone
    const std::string bytes = asUtf16("[マスク]\r\nコード１=0x12345678\r\n; ", false) + lone +
                              std::string("\r\0\n\0", 4);
    writeFile(path, bytes);
    IniFile ini(path);
    EXPECT_EQ(ini.encoding(), TextEncoding::Utf16Le);
    EXPECT_EQ(std::uint32_t(ini.readInteger("マスク", "コード１", 0)), 0x12345678u);
    ini.writeInteger("表示", "縦位置", 1);
    EXPECT_FALSE(ini.updateFile());
    EXPECT_EQ(readFile(path), bytes);
}

// A UTF-8 file with a mark keeps bytes that are no UTF-8 on lines it does not change,
// and writes none itself.
TEST_F(IniFileDamaged, Utf8FileKeepsStrayBytesOfOtherLinesAndWritesValidText) {
    writeFile(path, "\xEF\xBB\xBF; \xFF stray\r\n[s]\r\nk=v\r\n");
    IniFile ini(path);
    ini.writeString("s", "k", std::string("a\xFF" "b"));
    ASSERT_TRUE(ini.updateFile());
    EXPECT_EQ(readFile(path), "\xEF\xBB\xBF; \xFF stray\r\n[s]\r\nk=a?b\r\n");
}

}  // namespace
