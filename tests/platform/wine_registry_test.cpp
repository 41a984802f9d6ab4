/*
 * Builds small Wine prefixes on disk and checks the two steps that lead from a Windows program's
 * registry entry to a Linux folder. readMachineString finds a string value in the text of
 * system.reg, and mapWindowsPath turns a Windows path into one below the prefix through the links
 * in dosdevices. One test chains both, using the value of the first as input for the second. The
 * last test covers how the prefix itself is chosen from the environment, which it changes and puts
 * back.
 */
#include "platform/wine_registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/locked_file.h"
#include "support/TempFolder.h"

using platform::mapWindowsPath;
using platform::readMachineString;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Single backslashes, as a caller writes the key. Inside system.reg the same key appears with
// doubled ones.
const char kOrvik[] = "Software\\Quenmar\\Orvik";

// A Wine prefix as winecfg leaves it: system.reg, drive_c and dosdevices/c: -> ../drive_c.
class WinePrefixTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::makeFolders(prefix + "/drive_c/Game/DATA"));
        ASSERT_TRUE(platform::makeFolders(prefix + "/dosdevices"));
        // The target is relative to dosdevices, so it leads to drive_c beside it wherever the
        // prefix lies.
        ASSERT_EQ(::symlink("../drive_c", (prefix + "/dosdevices/c:").c_str()), 0);
    }
    // Puts the header in front that marks Wine's registry. A file without that first line is not
    // read, as a test below shows.
    void writeRegistry(const std::string& body) {
        writeFile(prefix + "/system.reg",
                   "WINE REGISTRY Version 2\n"
                   ";; All keys relative to \\\\Machine\n"
                   "\n"
                   "#arch=win32\n"
                   "\n" + body);
    }

    TempFolder folder;
    // Initialised from `folder`, so it must stay declared after it.
    std::string prefix = folder / "pfx";
};

TEST_F(WinePrefixTest, ReadsStringValues) {
    // Two layers of escapes lie on top of each other: four backslashes here are two in the file
    // and one in the value. The decoy values carry the same name under the parent key, the sub key
    // and Wow6432Node, so a loose match of the key returns the wrong text.
    writeRegistry(
        "[Software\\\\Quenmar] 1700000000\n"
        "#time=1d9f0e4a2b3c4d5\n"
        "\"INSTALLDIR\"=\"C:\\\\Wrong\\\\\"\n"
        "\n"
        "[Software\\\\Quenmar\\\\Orvik] 1700000000\n"
        "#time=1d9f0e4a2b3c4d5\n"
        "\"Blob\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
        "  16,17,18,19,1a,1b,1c,1d,1e,1f,20\n"
        "\"Count\"=dword:00000010\n"
        "\"Expand\"=str(2):\"%ProgramFiles%\\\\Orvik\"\n"
        "\"Multi\"=str(7):\"a\\0b\\0\"\n"
        "\"Binary\"=hex(3):01,02\n"
        "\"INSTALLDIR\"=\"C:\\\\Game\\\\\"\n"
        "\"Escapes\"=\"q\\\"uote\\ttab\\\\back\\nline\"\n"
        "\"Japanese\"=\"C:\\\\\\x30b2\\x30fc\\x30e0\\\\\"\n"
        "\"Astral\"=\"\\xd83d\\xde00!\"\n"
        "\"Utf8\"=\"C:\\\\無題\\\\\"\n"
        "\"Nul\"=\"cut\\0here\"\n"
        "\"HexShort\"=\"\\x41\\x3g\"\n"
        "@=\"the default value\"\n"
        "\n"
        "[Software\\\\Quenmar\\\\Orvik\\\\Sub] 1700000000\n"
        "\"Deeper\"=\"sub key\"\n"
        "\n"
        "[Software\\\\Wow6432Node\\\\Quenmar\\\\Orvik] 1700000001\n"
        "\"INSTALLDIR\"=\"D:\\\\Games\\\\Orvik\\\\\"\n");

    // Keys and value names match without regard to case, and a key may have a backslash at either
    // end, but it must match as a whole: "Orv" finds nothing. The surrogates d83d and de00 join to
    // 0x10000 + 0xF400 + 0x200 = 0x1F600, four bytes in UTF-8. "\x3g" stops at the first character
    // that is no hex digit and gives 0x03, then "g". A string ends at its first zero, and numbers,
    // binary data and lists give an empty result.
    struct Case {
        const char* key;
        const char* value;
        std::string expected;
    } const cases[] = {
        {kOrvik, "INSTALLDIR", "C:\\Game\\"},
        {"SOFTWARE\\QUENMAR\\ORVIK", "installdir", "C:\\Game\\"},
        {"\\SOFTWARE\\Quenmar\\Orvik\\", "INSTALLDIR", "C:\\Game\\"},
        {"Software\\Quenmar", "INSTALLDIR", "C:\\Wrong\\"},
        {"Software\\Wow6432Node\\Quenmar\\Orvik", "INSTALLDIR", "D:\\Games\\Orvik\\"},
        {kOrvik, "Escapes", "q\"uote\ttab\\back\nline"},
        {kOrvik, "Japanese", "C:\\ゲーム\\"},
        {kOrvik, "Astral", "\xF0\x9F\x98\x80!"},
        {kOrvik, "Utf8", "C:\\無題\\"},
        {kOrvik, "Nul", "cut"},
        {kOrvik, "HexShort", "A\x03g"},
        {kOrvik, "", "the default value"},
        {kOrvik, "Expand", "%ProgramFiles%\\Orvik"},
        {kOrvik, "Count", ""},
        {kOrvik, "Blob", ""},
        {kOrvik, "Multi", ""},
        {kOrvik, "Binary", ""},
        {kOrvik, "Missing", ""},
        {"Software\\Quenmar\\Orvik\\Sub", "Deeper", "sub key"},
        {"Software\\Quenmar\\Orvik\\Sub", "INSTALLDIR", ""},
        {"Software\\Quenmar\\Orv", "INSTALLDIR", ""},
        {"Software\\Other", "INSTALLDIR", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " : " + c.value);
        EXPECT_EQ(readMachineString(prefix, c.key, c.value), c.expected);
    }
    // A slash at the end of the prefix makes no difference.
    EXPECT_EQ(readMachineString(prefix + "/", kOrvik, "INSTALLDIR"), "C:\\Game\\");
}

// Continuation lines are skipped whatever they hold.
TEST_F(WinePrefixTest, AValueAfterAContinuedHexValueIsStillFound) {
    // The second line of the blob looks just like the wanted value. It belongs to the blob because
    // the line before ends in a backslash, and its own final backslash carries on to "03".
    writeRegistry(
        "[Software\\\\Quenmar\\\\Orvik] 1700000000\n"
        "\"Blob\"=hex:01,02,\\\n"
        "\"INSTALLDIR\"=\"not a value, part of the hex lines\",\\\n"
        "  03\n"
        "\"INSTALLDIR\"=\"C:\\\\Game\\\\\"\n");
    EXPECT_EQ(readMachineString(prefix, kOrvik, "INSTALLDIR"), "C:\\Game\\");
}

TEST_F(WinePrefixTest, MissingOrBrokenRegistryGivesEmpty) {
    // The fixture creates the folders but no system.reg, so this is a valid prefix without a
    // registry.
    EXPECT_EQ(readMachineString(prefix, kOrvik, "INSTALLDIR"), "") << "no system.reg";
    EXPECT_EQ(readMachineString(folder / "nowhere", kOrvik, "INSTALLDIR"), "");
    EXPECT_EQ(readMachineString("", kOrvik, "INSTALLDIR"), "");

    // Written directly, since writeRegistry would add the Wine header that must be absent here.
    writeFile(prefix + "/system.reg",
               "REGEDIT4\n"
               "[Software\\\\Quenmar\\\\Orvik]\n"
               "\"INSTALLDIR\"=\"C:\\\\Game\\\\\"\n");
    EXPECT_EQ(readMachineString(prefix, kOrvik, "INSTALLDIR"), "") << "not Wine's registry";

    // The value line ends after the escaped backslash with no closing quote. The result is empty,
    // not the part read so far.
    writeRegistry(
        "[Software\\\\Quenmar\\\\Orvik] 1700000000\n"
        "\"INSTALLDIR\"=\"C:\\\\Game\\\\\n");
    EXPECT_EQ(readMachineString(prefix, kOrvik, "INSTALLDIR"), "") << "unterminated string";

    writeRegistry(
        "[Software\\\\Quenmar\\\\Orvik] 1700000000\n"
        "\"INSTALLDIR\"=\"\"\n");
    // An empty value and a missing one give the same result.
    EXPECT_EQ(readMachineString(prefix, kOrvik, "INSTALLDIR"), "");
}

TEST_F(WinePrefixTest, CrLfLinesAreRead) {
    // The carriage return must not become part of the key line or the value. The header lines
    // still end in a plain newline, so both kinds occur in one file.
    writeRegistry(
        "[Software\\\\Quenmar\\\\Orvik] 1700000000\r\n"
        "\"INSTALLDIR\"=\"C:\\\\Game\\\\\"\r\n");
    EXPECT_EQ(readMachineString(prefix, kOrvik, "INSTALLDIR"), "C:\\Game\\");
}

TEST_F(WinePrefixTest, MapsWindowsPathsThroughTheDriveLinks) {
    ASSERT_TRUE(platform::makeFolders(folder / "elsewhere/Games"));
    // The drives take different forms: d: is an absolute link out of the prefix, g: a relative
    // link to a folder inside drive_c, h: a real folder instead of a link, and e: is left out.
    ASSERT_EQ(::symlink((folder / "elsewhere").c_str(), (prefix + "/dosdevices/d:").c_str()), 0);
    ASSERT_EQ(::symlink("../drive_c/Game", (prefix + "/dosdevices/g:").c_str()), 0);
    ASSERT_TRUE(platform::makeFolders(prefix + "/dosdevices/h:"));

    const std::string driveC = prefix + "/drive_c";
    // A closing separator is kept if it was given, so "C:\" ends in a slash and "C:" does not.
    // Parts found on disk take the spelling they have there, the others stay as written:
    // "C:\game\Missing\" becomes Game/Missing/. Without a drive letter and colon at the start the
    // result is empty, which covers relative paths and server shares.
    struct Case {
        std::string windows;
        std::string expected;
    } const cases[] = {
        // "INSTALLDIR" with "DATA\" appended directly.
        {"C:\\Game\\DATA\\", driveC + "/Game/DATA/"},
        {"C:\\GameDATA\\", driveC + "/GameDATA/"},
        {"c:\\Game\\DATA", driveC + "/Game/DATA"},
        {"C:\\", driveC + "/"},
        {"C:", driveC},
        {"C:/Game/DATA/", driveC + "/Game/DATA/"},
        {"C:\\Game\\\\DATA\\", driveC + "/Game/DATA/"},
        // Letter case as Windows ignores it, found on disk.
        {"C:\\GAME\\data\\", driveC + "/Game/DATA/"},
        {"C:\\game\\Missing\\", driveC + "/Game/Missing/"},
        {"D:\\Games\\Orvik\\DATA\\", folder / "elsewhere/Games/Orvik/DATA/"},
        {"G:\\DATA\\", driveC + "/Game/DATA/"},
        {"H:\\x\\", prefix + "/dosdevices/h:/x/"},
        {"E:\\Nothing\\", prefix + "/dosdevices/e:/Nothing/"},
        {"\\Game\\DATA\\", ""},
        {"\\\\server\\share\\", ""},
        {"Game\\DATA\\", ""},
        {"1:\\x", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(mapWindowsPath(prefix, c.windows), c.expected);
    }
}

// Links are followed as the system follows them: ".." after a link leads out of the
// link's target, not back up the text. ".." in the Windows path is taken on the text, as
// Windows takes it.
TEST_F(WinePrefixTest, DriveLinksLeadWhereTheSystemFollowsThem) {
    ASSERT_TRUE(platform::makeFolders(folder / "elsewhere/a/b"));
    ASSERT_TRUE(platform::makeFolders(folder / "elsewhere/a/drive_c/Game"));
    ASSERT_TRUE(platform::makeFolders(folder / "up"));
    ASSERT_EQ(::symlink("../elsewhere/a/b", (prefix + "/lnk").c_str()), 0);
    // Following lnk first leads to elsewhere/a/b, and ".." from there to elsewhere/a. Shortening
    // the text instead would give the prefix's own drive_c, which is the wrong folder.
    ASSERT_EQ(::symlink("../lnk/../drive_c", (prefix + "/dosdevices/d:").c_str()), 0);
    ASSERT_EQ(::symlink("../../up", (prefix + "/drive_c/Up").c_str()), 0);
    ASSERT_EQ(::symlink("/", (prefix + "/dosdevices/r:").c_str()), 0);
    // Counted from dosdevices, the three steps up are the prefix, the test's folder and the folder
    // above that.
    ASSERT_EQ(::symlink("../../..", (prefix + "/dosdevices/s:").c_str()), 0);
    // Shortening the text would drop "missing" and appear to work, but the system cannot pass
    // through a folder that does not exist.
    ASSERT_EQ(::symlink("missing/../drive_c", (prefix + "/dosdevices/m:").c_str()), 0);
    ASSERT_EQ(::symlink("pfx", (folder / "alias").c_str()), 0);

    // Outside the prefix, the folder's own path: the system's temporary folder may be
    // reached through a link.
    const std::string real = std::filesystem::canonical(folder.path()).string();
    // Each row brings its own prefix so that one can go through the alias. Surplus ".." parts stop
    // at the top of the drive: C:\..\..\Game stays in drive_c.
    struct Case {
        std::string prefix;
        std::string windows;
        std::string expected;
    } const cases[] = {
        // d: -> ../lnk/../drive_c, lnk -> ../elsewhere/a/b: elsewhere/a/drive_c.
        {prefix, "D:\\Game\\DATA\\", real + "/elsewhere/a/drive_c/Game/DATA/"},
        // C:\Up\..\Game is C:\Game, though Up leads out of drive_c.
        {prefix, "C:\\Up\\..\\Game\\", prefix + "/drive_c/Game/"},
        {prefix, "C:\\..\\..\\Game\\.\\DATA", prefix + "/drive_c/Game/DATA"},
        // The prefix stays as given when the link leads into it.
        {folder / "alias", "C:\\Game\\", folder / "alias/drive_c/Game/"},
        // A drive at the root folder: no doubled separator.
        {prefix, "R:\\", "/"},
        {prefix, "R:\\morapack-no-such-folder\\", "/morapack-no-such-folder/"},
        // A link that leads nowhere yet is kept, for the system to follow when it can.
        {prefix, "M:\\Game\\", prefix + "/dosdevices/m:/Game/"},
        // s: -> ../../.. leads above the prefix: the folder the system finds there.
        {prefix, "S:\\", std::filesystem::canonical(folder / "..").string() + "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(mapWindowsPath(c.prefix, c.windows), c.expected);
    }
}

TEST_F(WinePrefixTest, DriveCWithoutItsLinkIsDriveC) {
    // Takes away what SetUp made. Only c: has a known place to fall back on, while a drive such as
    // e: keeps its path below dosdevices.
    ASSERT_EQ(::unlink((prefix + "/dosdevices/c:").c_str()), 0);
    EXPECT_EQ(mapWindowsPath(prefix, "C:\\Game\\DATA\\"), prefix + "/drive_c/Game/DATA/");
    EXPECT_EQ(mapWindowsPath(prefix + "/", "C:\\Game\\"), prefix + "/drive_c/Game/");
}

TEST_F(WinePrefixTest, InstallFolderFromRegistryToLinuxPath) {
    writeRegistry(
        "[Software\\\\Quenmar\\\\Orvik] 1700000000\n"
        "\"INSTALLDIR\"=\"C:\\\\Game\\\\\"\n");
    const std::string installDir = readMachineString(prefix, kOrvik, "INSTALLDIR");
    ASSERT_FALSE(installDir.empty());
    // The stored value already ends in a backslash, so the folder name is appended without another
    // one.
    EXPECT_EQ(mapWindowsPath(prefix, installDir + "DATA\\"), prefix + "/drive_c/Game/DATA/");
}

TEST(WinePrefix, DefaultPrefixFollowsTheEnvironment) {
    const char* savedPrefix = std::getenv("WINEPREFIX");
    const char* savedHome = std::getenv("HOME");
    // Copies are needed, since the pointers from getenv may no longer be valid after the calls to
    // setenv below.
    const std::optional<std::string> prefix =
        savedPrefix ? std::optional<std::string>(savedPrefix) : std::nullopt;
    const std::optional<std::string> home = savedHome ? std::optional<std::string>(savedHome) : std::nullopt;

    ::setenv("WINEPREFIX", "/games/wine-orvik", 1);
    ::setenv("HOME", "/home/player", 1);
    EXPECT_EQ(platform::defaultWinePrefix(), "/games/wine-orvik");
    ::setenv("WINEPREFIX", "", 1);
    // An empty WINEPREFIX counts as unset, so the folder below HOME is used.
    EXPECT_EQ(platform::defaultWinePrefix(), "/home/player/.wine");
    ::unsetenv("WINEPREFIX");
    EXPECT_EQ(platform::defaultWinePrefix(), "/home/player/.wine");
    ::setenv("HOME", "/home/player/", 1);
    // A slash at the end of HOME must not be doubled in the result.
    EXPECT_EQ(platform::defaultWinePrefix(), "/home/player/.wine");

    // No else branch is needed here, because WINEPREFIX is already unset at this point. HOME was
    // changed last, so it has to be removed if it did not exist before.
    if (prefix) {
        ::setenv("WINEPREFIX", prefix->c_str(), 1);
    }
    if (home) {
        ::setenv("HOME", home->c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }
}

}  // namespace
