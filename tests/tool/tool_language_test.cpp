// The language of morapack-tool's messages and --help: English for a C, POSIX or
// unset locale (the lines scripts read), the system's language otherwise, the settings
// file's when it names one, and --lang over all of them.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "support/ArchiveBuilder.h"
#include "support/ToolProcess.h"

namespace {

using testsupport::ToolResult;

// The locale variables of a run: each one named here replaces the test's own ("" unsets).
using Environment = std::map<std::string, std::string>;

const std::string kEnglishMissing =
    "morapack-tool: cannot open the table missing.tbl: No such file or directory\n";
const std::string kJapaneseMissing =
    "morapack-tool: テーブル missing.tbl を開けません: そのようなファイルやフォルダーはありません\n";

class ToolLanguageTest : public ::testing::Test {
protected:
    ToolResult run(const std::vector<std::string>& arguments, Environment environment) {
        environment.emplace("MORAPACK_HOME", work.file("home"));
        for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) environment.emplace(variable, "");
        return testsupport::runTool(arguments, work.path(), environment);
    }
    void setting(const std::string& utf8) {
        std::filesystem::create_directories(work.file("home"));
        testsupport::writeFile(work.file("home/morapack.ini"), *platform::utf8ToCp932(utf8));
    }

    testsupport::TempFolder work;
};

struct LocaleCase {
    const char* label;
    Environment environment;
    std::vector<std::string> arguments;
    const std::string* expected;
    bool chosen = false;  // --lang decides, whatever the locale
};

TEST_F(ToolLanguageTest, TheLocaleChoosesUnlessTheUserDid) {
    const LocaleCase cases[] = {
        {"no locale", {}, {"list", "missing.tbl"}, &kEnglishMissing},
        {"C", {{"LANG", "C"}}, {"list", "missing.tbl"}, &kEnglishMissing},
        {"POSIX", {{"LC_ALL", "POSIX"}}, {"list", "missing.tbl"}, &kEnglishMissing},
        {"C with UTF-8 over Japanese", {{"LC_ALL", "C.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, {"list", "missing.tbl"},
         &kEnglishMissing},
        {"Japanese", {{"LANG", "ja_JP.UTF-8"}}, {"list", "missing.tbl"}, &kJapaneseMissing},
        {"Japanese first in LANGUAGE", {{"LANGUAGE", "ja"}, {"LANG", "de_DE.UTF-8"}}, {"list", "missing.tbl"},
         &kJapaneseMissing},
        {"English", {{"LANG", "en_US.UTF-8"}}, {"list", "missing.tbl"}, &kEnglishMissing},
        {"another language", {{"LC_MESSAGES", "fr_FR.UTF-8"}}, {"list", "missing.tbl"}, &kEnglishMissing},
        {"--lang over the locale", {{"LANG", "ja_JP.UTF-8"}}, {"--lang=en", "list", "missing.tbl"}, &kEnglishMissing,
         true},
        {"--lang under C", {{"LANG", "C"}}, {"list", "missing.tbl", "--lang", "ja"}, &kJapaneseMissing, true},
    };
    for (const LocaleCase& c : cases) {
        // Under Wine the Windows build reads the user's UI language, which Wine takes
        // from the locale its server was started in, not from each run's: only the
        // choices of the command line are the run's own there.
        if (testsupport::toolUnderLauncher() && !c.chosen) continue;
        const ToolResult r = run(c.arguments, c.environment);
        EXPECT_EQ(r.status, 1) << c.label;
        EXPECT_EQ(r.err, *c.expected) << c.label;
    }
}

// The settings file's language is every front-end's: it speaks for the tool as well,
// under any locale, and --lang speaks over it.
TEST_F(ToolLanguageTest, TheSettingsFileNamesTheLanguage) {
    setting("[表示]\r\n言語=ja\r\n");
    EXPECT_EQ(run({"list", "missing.tbl"}, {}).err, kJapaneseMissing);
    EXPECT_EQ(run({"list", "missing.tbl"}, {{"LANG", "en_US.UTF-8"}}).err, kJapaneseMissing);
    EXPECT_EQ(run({"--lang=en", "list", "missing.tbl"}, {}).err, kEnglishMissing);
    setting("[表示]\r\n言語=en\r\n");
    EXPECT_EQ(run({"list", "missing.tbl"}, {{"LANG", "ja_JP.UTF-8"}}).err, kEnglishMissing);
}

TEST_F(ToolLanguageTest, HelpUsageAndOutputInEitherLanguage) {
    // (Under Wine the locale of the run is not the program's: see above.)
    const ToolResult english =
        run(testsupport::toolUnderLauncher() ? std::vector<std::string>{"--help", "--lang=en"}
                                             : std::vector<std::string>{"--help"},
            {});
    EXPECT_EQ(english.status, 0);
    EXPECT_EQ(english.out.rfind("Usage: morapack-tool [OPTIONS] COMMAND TABLE.tbl [ARGUMENTS...]\n", 0), 0u);
    EXPECT_NE(english.out.find("  --lang=LANG     "), std::string::npos);
    const ToolResult japanese = run({"--help", "--lang=ja"}, {});
    EXPECT_EQ(japanese.status, 0);
    EXPECT_EQ(japanese.out.rfind("使い方: morapack-tool [オプション] コマンド TABLE.tbl [引数...]\n", 0), 0u);

    // A usage error, in the language of the run, and the hint after it.
    const ToolResult unknown = run({"frobnicate", "x.tbl", "--lang=ja"}, {});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err,
              "morapack-tool: 知らないコマンドです: frobnicate\n'morapack-tool --help' で使い方を表示します。\n");
    const ToolResult badLanguage = run({"--lang=tlh", "list", "x.tbl"}, {{"LANG", "C"}});
    EXPECT_EQ(badLanguage.status, 2);
    EXPECT_EQ(badLanguage.err, "morapack-tool: --lang: unknown language tlh (ja or en)\nTry 'morapack-tool --help'.\n");
    EXPECT_EQ(run({"list", "x.tbl", "--lang"}, {}).err, "morapack-tool: --lang needs ja or en\nTry 'morapack-tool --help'.\n");

    // What verify lists goes to standard output in the run's language too.
    testsupport::writeArchive(work.file("x.tbl"), {{"a.bmp", "aa"}, {"b.bmp", "b"}});
    EXPECT_EQ(run({"verify", "x.tbl", "--lang=en"}, {}).out, "x.tbl: ok, 2 members\n");
    EXPECT_EQ(run({"verify", "x.tbl", "--lang=ja"}, {}).out, "x.tbl: 問題なし、メンバー 2 個\n");
    // The members' names and numbers are the same in every language.
    EXPECT_EQ(run({"list", "x.tbl", "--lang=ja"}, {}).out, run({"list", "x.tbl", "--lang=en"}, {}).out);
}

}  // namespace
