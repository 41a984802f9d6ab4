/*
 * Checks a settings file kept in CP932 with CRLF line ends, while callers pass and receive UTF-8.
 * The integer parser is tested first by itself, then reading, then writing. Most tests lay down
 * raw bytes, open an IniFile on them and compare what its read calls return; the writing tests
 * change values in memory, call updateFile to bring them to disk and compare the file byte for
 * byte. The last test records updates and examines the file in the states a power loss could
 * leave.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/locked_file.h"
#include "platform/paths.h"
#include "support/CrashStates.h"
#include "support/TempFolder.h"

using platform::IniFile;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// CP932 bytes of the names used below.
const std::string kSettingsSj = "\x90\xDD\x92\xE8";                                  // 設定
// The second byte of a CP932 character can be an ASCII letter: 0x66 here is "f". Folding case byte
// by byte would alter such names.
const std::string kMaterialFolderSj = "\x91\x66\x8D\xDE\x83\x74\x83\x48\x83\x8B\x83\x5F";  // 素材フォルダ
const std::string kCompressionSj = "\x88\xB3\x8F\x6B\x93\x57\x8A\x4A";              // 圧縮展開
const std::string kRecompressSj = "\x8D\xC4\x88\xB3\x8F\x6B\x8E\xC0\x8D\x73";       // 再圧縮実行
// The trail byte 0x5C is the ASCII backslash, so this name breaks code that treats that byte as an
// escape or separator.
const std::string kDisplaySj = "\x95\x5C\x8E\xA6";                                   // 表示
const std::string kTopSj = "\x8F\x63\x88\xCA\x92\x75";                               // 縦位置
const std::string kZoneSj = "\x83\x5D\x81\x5B\x83\x93";                              // ゾーン (0x5D = "]" as trail byte)

// ---------------------------------------------------------------------------
// Integer text

struct IntegerCase {
    // When isNumber is false the value is not compared, and the 0 in those rows only fills the
    // field.
    std::string text;
    bool isNumber;
    std::int32_t value;
};

class ProfileInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ProfileInteger, Parses) {
    const IntegerCase& c = GetParam();
    // No row expects 12345, so a parser that returned true without storing a result would be
    // caught.
    std::int32_t value = 12345;
    EXPECT_EQ(platform::parseProfileInteger(c.text, value), c.isNumber);
    if (c.isNumber) {
        EXPECT_EQ(value, c.value);
    }
}

// Decimal text may run from -2147483648 to 4294967295, and the upper half wraps to negative:
// $DEADBEEF is 3735928559, less 4294967296 gives -559038737. The rejected numbers are chosen to
// look plausible if cut to 32 bits: 4294971392 would become 4096 and -4294967297 would become -1.
// Leading zeros do not count towards the width, and a minus sign goes with decimal digits only.
INSTANTIATE_TEST_SUITE_P(
    Ini, ProfileInteger,
    ::testing::Values(
        IntegerCase{"4096", true, 4096},
        IntegerCase{"-1", true, -1},
        IntegerCase{"0", true, 0},
        IntegerCase{"007", true, 7},
        IntegerCase{" \t12 ", true, 12},
        IntegerCase{"0xFEE", true, 4078},
        IntegerCase{"0Xfee", true, 4078},
        IntegerCase{"$FEE", true, 4078},
        IntegerCase{"$0", true, 0},
        IntegerCase{"0x7FFFFFFF", true, INT32_MAX},
        // 32-bit codes: the top bit set reads as a negative number of the same bits.
        IntegerCase{"0xFFFFFFFF", true, -1},
        IntegerCase{"0x80000000", true, INT32_MIN},
        IntegerCase{"$DEADBEEF", true, static_cast<std::int32_t>(0xDEADBEEFu - 0x100000000ull)},
        IntegerCase{"0x00000000FFFFFFFF", true, -1},
        IntegerCase{"2147483647", true, INT32_MAX},
        IntegerCase{"-2147483648", true, INT32_MIN},
        IntegerCase{"4294967295", true, -1},
        // Beyond 32 bits: no number in range (the key's default), never wrapped around.
        IntegerCase{"0x1FFFFFFFF", false, 0},
        IntegerCase{"$100000000", false, 0},
        IntegerCase{"4294967296", false, 0},
        IntegerCase{"4294971392", false, 0},
        IntegerCase{"-2147483649", false, 0},
        IntegerCase{"-4294967297", false, 0},
        IntegerCase{"99999999999999999999999999", false, 0},
        IntegerCase{"", false, 0},
        IntegerCase{"  ", false, 0},
        IntegerCase{"yes", false, 0},
        IntegerCase{"0x", false, 0},
        IntegerCase{"$", false, 0},
        IntegerCase{"-", false, 0},
        IntegerCase{"+5", false, 0},
        IntegerCase{"-0x10", false, 0},
        IntegerCase{"0x1G", false, 0},
        IntegerCase{"12a", false, 0},
        IntegerCase{"1 2", false, 0},
        IntegerCase{"1.5", false, 0},
        IntegerCase{"\x82\x50", false, 0}));  // full-width digit one

// ---------------------------------------------------------------------------
// Reading

class IniFileTest : public ::testing::Test {
protected:
    // Must stay declared before path, whose initializer uses it, since members are initialized in
    // declaration order. The ini file itself is not created here, so a test that needs one writes
    // it first.
    TempFolder folder;
    std::string path = folder / "morapack.ini";
};

TEST_F(IniFileTest, MissingFileGivesDefaults) {
    IniFile ini(path);
    EXPECT_EQ(ini.path(), path);
    EXPECT_FALSE(ini.hasKey("設定", "素材フォルダ"));
    EXPECT_EQ(ini.readInteger("圧縮展開", "展開時初期位置", 4078), 4078);
    // Asking with both defaults shows that the answer comes from the argument and not from a fixed
    // value.
    EXPECT_TRUE(ini.readBool("設定", "追加時確認", true));
    EXPECT_FALSE(ini.readBool("設定", "追加時確認", false));
    EXPECT_EQ(ini.readString("設定", "素材フォルダ", "/opt/morapack/"), "/opt/morapack/");
}

// A number gives true for any value but 0, including negative ones. Text that is no number, an
// empty value and a missing key all fall back to the default.
TEST_F(IniFileTest, ReadsValuesByTheirForm) {
    writeFile(path,
               "[" + kCompressionSj + "]\r\n"
               "start=4096\r\n"
               "minus=-1\r\n"
               "hex=0xFEE\r\n"
               "dollar=$FEE\r\n"
               "word=yes\r\n"
               "empty=\r\n"
               "two=2\r\n"
               "zero=0\r\n"
               "code=0xFFFFFFFF\r\n");
    IniFile ini(path);
    const std::string section = "圧縮展開";
    struct Case {
        const char* key;
        std::int32_t integer;  // read with default 77
        bool boolFromTrue;     // read with default true
        bool boolFromFalse;    // read with default false
    } const cases[] = {
        {"start", 4096, true, true},
        {"minus", -1, true, true},
        {"hex", 4078, true, true},
        {"dollar", 4078, true, true},
        {"word", 77, true, false},
        {"empty", 77, true, false},
        {"two", 2, true, true},
        {"zero", 0, false, false},
        {"code", -1, true, true},
        {"missing", 77, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.readInteger(section, c.key, 77), c.integer);
        // Reading with both defaults tells a stored value from a fallback: "two" gives true both
        // times, while "word" gives back whichever default was passed.
        EXPECT_EQ(ini.readBool(section, c.key, true), c.boolFromTrue);
        EXPECT_EQ(ini.readBool(section, c.key, false), c.boolFromFalse);
    }
    // A 32-bit code survives the signed return type: 0xFFFFFFFF is read as -1, and the cast
    // restores the same bits.
    EXPECT_EQ(static_cast<std::uint32_t>(ini.readInteger(section, "code", 0)), 0xFFFFFFFFu);
    EXPECT_EQ(ini.readString(section, "empty", "default"), "") << "a key without a value is empty";
    EXPECT_TRUE(ini.hasKey(section, "empty"));
}

// Blanks around section names, keys and values are dropped, and ASCII letters match in either
// case. Blocks with the same section name act as one section, in which the first key of a name
// wins: "late" is found in the second block, but "list folder" there stays hidden. A key ahead of
// the first section cannot be reached, even with an empty section name.
TEST_F(IniFileTest, NamesMatchWithoutAsciiCaseAndBlanks) {
    writeFile(path,
               "; settings of MoraPack\n"
               "orphan=before any section\n"
               "  [ Folders ]  \n"
               "  List Folder  =  /home/user/lists/  \t\n"
               "Tabbed\t=\tvalue\n"
               "list folder=second of the same name\n"
               ";Commented=out\n"
               "[" + kSettingsSj + "]\n" +
               kMaterialFolderSj + "=/data/" + "\x91\x66\x8D\xDE" + "/\n"
               "[\x82\x60\x82\x61]\n"  // ＡＢ: full-width, never folded
               "key=full-width\n"
               "[" + kZoneSj + "]\n"
               "key=zone\n"
               "[FOLDERS]\n"
               "late=in a second block of the same section\n"
               "list folder=shadowed by the first block\n");
    IniFile ini(path);
    // The "ゾーン" row needs the header parsed by characters: its second byte equals "]", and
    // stopping there would cut the name short. The full-width rows check that folding is limited
    // to ASCII.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;  // "<default>" when not found
    } const cases[] = {
        {"Folders", "List Folder", "/home/user/lists/"},
        {"folders", "LIST FOLDER", "/home/user/lists/"},
        {"FOLDERS", "tabbed", "value"},
        {"Folders", "late", "in a second block of the same section"},
        {"Folders", "orphan", "<default>"},
        {"", "orphan", "<default>"},
        {"Folders", ";Commented", "<default>"},
        {"Folders", "Commented", "<default>"},
        {"設定", "素材フォルダ", "/data/素材/"},
        {"設定", "素材ふぉるだ", "<default>"},
        {"ＡＢ", "key", "full-width"},
        {"ａｂ", "key", "<default>"},
        {"Ａｂ", "key", "<default>"},
        {"ゾーン", "KEY", "zone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " / " + c.key);
        EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), c.expected);
        // hasKey has to agree with readString. The marker works because no value in the file is
        // the text "<default>".
        EXPECT_EQ(ini.hasKey(c.section, c.key), std::string(c.expected) != "<default>");
    }
}

// Only a matching pair at both ends of the value is removed, and blanks inside it survive. A
// single quote character is not a pair with itself, so "lone" keeps it.
TEST_F(IniFileTest, QuotesAroundAValueAreDropped) {
    writeFile(path,
               "[s]\n"
               "double=\"  C:\\Game\\  \"\n"
               "single='x'\n"
               "unmatched=\"x'\n"
               "inner=a\"b\"\n"
               "lone=\"\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("s", "double", ""), "  C:\\Game\\  ");
    EXPECT_EQ(ini.readString("s", "single", ""), "x");
    EXPECT_EQ(ini.readString("s", "unmatched", ""), "\"x'");
    EXPECT_EQ(ini.readString("s", "inner", ""), "a\"b\"");
    EXPECT_EQ(ini.readString("s", "lone", ""), "\"");
}

// The limit counts bytes as stored in CP932, not the UTF-8 bytes returned. The kana value has 1500
// characters of 2 bytes; 2047 bytes hold 1023 of them (2046 bytes), and the odd byte left over is
// not filled with half a character. In "split", 2046 letters plus one kana make 2048 bytes, so the
// kana goes.
TEST_F(IniFileTest, LongValuesAreCutAt2047Bytes) {
    const std::string hiragana = "\x82\xA0";  // あ
    writeFile(path,
               "[s]\n"
               "ascii=" + std::string(3000, 'a') + "\n"
               "exact=" + std::string(2047, 'b') + "\n"
               "kana=" + [&] { std::string s; for (int i = 0; i < 1500; ++i) s += hiragana; return s; }() + "\n"
               "split=" + std::string(2046, 'c') + hiragana + "\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("s", "ascii", ""), std::string(2047, 'a'));
    EXPECT_EQ(ini.readString("s", "exact", ""), std::string(2047, 'b'));
    std::string kana;
    for (int i = 0; i < 1023; ++i) {
        kana += "あ";
    }
    EXPECT_EQ(ini.readString("s", "kana", ""), kana);
    // A double-byte character that does not fit whole is left out.
    EXPECT_EQ(ini.readString("s", "split", ""), std::string(2046, 'c'));
    // A value that was cut is still ordinary text, and with no number in it the default 5 comes
    // back.
    EXPECT_EQ(ini.readInteger("s", "ascii", 5), 5);
}

TEST_F(IniFileTest, InvalidBytesInAValueAreShownEscaped) {
    // The literal is split after \xFF because a hex escape takes every hex digit that follows, and
    // "b" is one. The bad byte comes back as four visible characters, a backslash and "xFF".
    writeFile(path, "[s]\nname=a\xFF" "b\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("s", "name", ""), "a\\xFFb");
}

// ---------------------------------------------------------------------------
// Writing

TEST_F(IniFileTest, FreshFileGetsSectionsInOrderOfFirstWrite) {
    IniFile ini(path);
    // Sections appear as first written: 設定, 圧縮展開, 表示. The later "flag" joins the existing 設定
    // section instead of opening a second one at the end.
    ini.writeString("設定", "素材フォルダ", "/data/素材/");
    ini.writeBool("圧縮展開", "再圧縮実行", true);
    ini.writeInteger("表示", "縦位置", -300);
    ini.writeBool("設定", "flag", false);
    ini.writeInteger("表示", "縦位置", 5000);  // replaces, adds no line
    ASSERT_TRUE(ini.updateFile());

    const std::string expected =
        "[" + kSettingsSj + "]\r\n" +
        kMaterialFolderSj + "=/data/\x91\x66\x8D\xDE/\r\n"
        "flag=0\r\n"
        "[" + kCompressionSj + "]\r\n" +
        kRecompressSj + "=1\r\n"
        "[" + kDisplaySj + "]\r\n" +
        kTopSj + "=5000\r\n";
    EXPECT_EQ(readFile(path), expected);

    // A second object has to get its values from disk, so this also checks the way back from CP932
    // to UTF-8.
    IniFile reread(path);
    EXPECT_EQ(reread.readString("設定", "素材フォルダ", ""), "/data/素材/");
    EXPECT_TRUE(reread.readBool("圧縮展開", "再圧縮実行", false));
    EXPECT_FALSE(reread.readBool("設定", "flag", true));
    EXPECT_EQ(reread.readInteger("表示", "縦位置", 0), 5000);
    EXPECT_EQ(platform::listFolder(folder.path()), std::vector<std::string>{"morapack.ini"})
        << "no temporary file is left behind";
}

// Untouched lines keep their text, including invalid bytes, odd spacing and lines that are no
// setting. Their line ends do not stay: each LF becomes CRLF, and the last line, which had none,
// gains one.
TEST_F(IniFileTest, LinesNotTouchedKeepTheirBytes) {
    const std::string original =
        "; comment \x96\xB3\x91\xE8 with \xFF bad byte\n"
        "garbage line without equals\n"
        "\n"
        "[" + kSettingsSj + "]  ; trailing words\n"
        "  Keep  =  spaced value  \n"
        "broken=\x81\n"
        "KEY = old\n"
        "\n"
        "[" + kZoneSj + "]\r\n"
        "a=1\r\n"
        "\r\n"
        "\r\n"
        "[last]\n"
        "x=\t tabs";
    writeFile(path, original);
    IniFile ini(path);
    // The lookup ignores case, so "key" finds "KEY = old". Only the value is exchanged; the
    // capitals and the blanks around "=" remain. The words after "]" do not stop the header from
    // opening its section.
    ini.writeString("設定", "key", "new");          // in place, spelling kept
    ini.writeBool("設定", "added", true);           // end of its section, before the blank
    ini.writeInteger("ゾーン", "b", 2);              // before both blank lines
    // "LAST" matches the header "[last]", so no new section is made. The line before it lacks a
    // line end and must get one, or the two settings would run together.
    ini.writeString("LAST", "y", "why");            // after the last line
    ini.writeString("new section", "z", "zed");     // appended section
    ASSERT_TRUE(ini.updateFile());

    const std::string expected =
        "; comment \x96\xB3\x91\xE8 with \xFF bad byte\r\n"
        "garbage line without equals\r\n"
        "\r\n"
        "[" + kSettingsSj + "]  ; trailing words\r\n"
        "  Keep  =  spaced value  \r\n"
        "broken=\x81\r\n"
        "KEY = new\r\n"
        "added=1\r\n"
        "\r\n"
        "[" + kZoneSj + "]\r\n"
        "a=1\r\n"
        "b=2\r\n"
        "\r\n"
        "\r\n"
        "[last]\r\n"
        "x=\t tabs\r\n"
        "y=why\r\n"
        "[new section]\r\n"
        "z=zed\r\n";
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(IniFile(path).readString("設定", "Keep", ""), "spaced value");
}

// No updateFile is called here: reads after a write are answered from memory. The stored form must
// therefore already be the one a later reading of the file would give, such as the trimmed folder
// name.
TEST_F(IniFileTest, WrittenValuesReadBackAtOnce) {
    IniFile ini(path);
    ini.writeString("s", "folder", "  /with blanks/  ");
    EXPECT_EQ(ini.readString("S", "FOLDER", ""), "/with blanks/")
        << "blanks around a value cannot be stored";
    ini.writeInteger("s", "n", INT32_MIN);
    EXPECT_EQ(ini.readInteger("s", "n", 0), INT32_MIN);
    ini.writeBool("s", "b", false);
    EXPECT_FALSE(ini.readBool("s", "b", true));
    EXPECT_EQ(ini.readString("s", "b", ""), "0");
}

// Characters CP932 cannot hold become one "?" each, so the four UTF-8 bytes of the emoji give a
// single mark. CR and LF become one blank each, in keys as in values, because a line break inside
// either would start another line of the file.
TEST_F(IniFileTest, TextWithoutACp932FormIsStoredWithQuestionMarks) {
    IniFile ini(path);
    ini.writeString("s", "folder", "/home/\xF0\x9F\x98\x80/素材/");
    ini.writeString("s", "two\nlines", "one\r\ntwo");
    // Checked before updateFile, so the replacement is made when the value is written and memory
    // already agrees with the later file.
    EXPECT_EQ(ini.readString("s", "folder", ""), "/home/?/素材/");
    ASSERT_TRUE(ini.updateFile());
    EXPECT_EQ(readFile(path),
              "[s]\r\n"
              "folder=/home/?/\x91\x66\x8D\xDE/\r\n"
              "two lines=one  two\r\n");
    IniFile reread(path);
    EXPECT_EQ(reread.readString("s", "folder", ""), "/home/?/素材/");
    EXPECT_EQ(reread.readString("s", "two lines", ""), "one  two");
}

TEST_F(IniFileTest, UpdateFileFailsWhenTheFolderCannotTakeIt) {
    // The parent folder does not exist. updateFile is expected to report failure, not to create
    // it.
    IniFile inMissingFolder(folder / "missing/morapack.ini");
    inMissingFolder.writeBool("s", "k", true);
    EXPECT_FALSE(inMissingFolder.updateFile());

    // Placed after the missing-folder check so that this part still runs for root, who could write
    // to the folder below despite its mode.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    writeFile(path, "[s]\nk=0\n");
    IniFile ini(path);
    ini.writeBool("s", "k", true);
    // The folder loses its write permission while the file keeps its own. An update that wrote
    // straight into the file would still succeed, so the expected failure shows that a new entry
    // in the folder is needed.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    EXPECT_FALSE(ini.updateFile());
    ::chmod(folder.path().c_str(), 0755);
    // After the failure the old bytes are intact, down to the LF line ends that a successful
    // update would have turned into CRLF.
    EXPECT_EQ(readFile(path), "[s]\nk=0\n");
    EXPECT_EQ(platform::listFolder(folder.path()), std::vector<std::string>{"morapack.ini"});
}

// The settings path is a link to the real file. Renaming a new file over the link itself would
// leave the real file stale, so the update must reach the target and keep both the link and the
// mode 0600.
TEST_F(IniFileTest, UpdateFileKeepsPermissionsAndLinks) {
    const std::string real = folder / "real.ini";
    writeFile(real, "[s]\nk=0\n");
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    // The relative target is resolved from the folder that holds the link, not from the working
    // directory.
    ASSERT_EQ(::symlink("real.ini", path.c_str()), 0);
    IniFile ini(path);
    EXPECT_FALSE(ini.readBool("s", "k", true));
    ini.writeBool("s", "k", true);
    ASSERT_TRUE(ini.updateFile());

    struct stat info;
    // lstat looks at the link itself, while the stat call below goes to the file it leads to.
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(readFile(real), "[s]\r\nk=1\r\n");
}

// A power loss at any moment of updates leaves the settings file as one of the versions
// written, whole (a temporary file beside it is harmless): every state a crash may leave
// under the file system model of support/CrashStates.h is laid down and looked at.
TEST(IniFileCrash, APowerLossLeavesTheOldOrTheNewFileWhole) {
    struct Case {
        const char* what;
        // Without a value there is no file at first, and then "no file" is itself an allowed
        // result of a crash.
        std::optional<std::string> start;  // the file before the updates, if there is one
        std::vector<std::string> values;   // one update per value
    };
    const Case cases[] = {
        {"an existing file updated", "[Display]\r\nTop=10\r\nLeft=20\r\n", {"11"}},
        {"the first file written", std::nullopt, {"11"}},
        {"two updates in a row", "[Display]\r\nTop=10\r\n", {"11", "12345"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder / "morapack.ini";
        // Holds every content a crash may leave, beginning with the starting state. For two
        // updates in a row these are the files with Top=10, Top=11 and Top=12345.
        std::vector<std::optional<std::string>> versions = {c.start};
        if (c.start) writeFile(path, *c.start);

        // Begun only after the starting file is written, so the recording covers the updates and
        // not the setup.
        testsupport::crash::Recording recording(folder.path());
        for (const std::string& value : c.values) {
            // Each update opens the file anew, so the second one builds on what the first left on
            // disk.
            IniFile ini(path);
            ini.writeString("Display", "Top", value);
            ASSERT_TRUE(ini.updateFile());
            versions.push_back(readFile(path));
        }
        recording.stop();

        std::set<std::optional<std::string>> seen;
        const std::size_t states =
            testsupport::crash::exploreCrashStates(recording, [&](const std::string& state, const std::string& what) {
                const std::string file = state + "/morapack.ini";
                const std::optional<std::string> left =
                    platform::fileExists(file) ? std::optional<std::string>(readFile(file)) : std::nullopt;
                // The whole content is compared, so an empty, shortened or mixed file matches no
                // version. A missing file matches only where the case began without one.
                const bool aVersion = std::find(versions.begin(), versions.end(), left) != versions.end();
                EXPECT_TRUE(aVersion) << what << "\nleft: " << (left ? "\"" + *left + "\"" : "no file");
                seen.insert(left);
            });
        std::printf("%s: %zu crash states\n", c.what, states);
        // Each version must also turn up in some state. Otherwise an exploration that produced few
        // states, or the same one again and again, would pass without testing anything.
        for (const std::optional<std::string>& version : versions)
            EXPECT_EQ(seen.count(version), 1u) << "a version no crash state left: " << (version ? *version : "no file");
    }
}

}  // namespace
