// The languages the system names for its user interface, read from the locale
// variables as GNU gettext reads them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user_language.h"

namespace {

// One set of locale variables and the languages expected from it. A null pointer stands for an
// unset variable and "" for one that is set but empty. The expected list is in order of
// preference, and an empty list means that no language is named.
struct LocaleCase {
    const char* label;
    const char* language;  // LANGUAGE
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    std::vector<std::string> expected;
};

class LocaleTest : public ::testing::TestWithParam<LocaleCase> {};

// The variables are passed as arguments, so the test neither reads nor changes the real
// environment. For example, LANGUAGE "fr:ja_JP" with LANG "de_DE.UTF-8" must give fr, ja, de: the
// list's entries first, then the language of the locale itself. With LANG "C", or with no locale
// variable set, LANGUAGE "ja" must give nothing.
TEST_P(LocaleTest, NamesTheLanguagesGettextWouldTake) {
    const LocaleCase& c = GetParam();
    EXPECT_EQ(platform::languagesOfLocale(c.language, c.lcAll, c.lcMessages, c.lang), c.expected) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocaleTest,
    ::testing::Values(
        LocaleCase{"nothing set", nullptr, nullptr, nullptr, nullptr, {}},
        LocaleCase{"C", nullptr, nullptr, nullptr, "C", {}},
        LocaleCase{"POSIX", nullptr, nullptr, nullptr, "POSIX", {}},
        LocaleCase{"C with UTF-8", nullptr, nullptr, nullptr, "C.UTF-8", {}},
        LocaleCase{"Japanese", nullptr, nullptr, nullptr, "ja_JP.UTF-8", {"ja"}},
        LocaleCase{"English", nullptr, nullptr, nullptr, "en_US.UTF-8", {"en"}},
        LocaleCase{"German", nullptr, nullptr, nullptr, "de_DE.UTF-8", {"de"}},
        // LC_ALL before LC_MESSAGES before LANG; an empty one counts as unset.
        LocaleCase{"LC_ALL wins", nullptr, "C", "en_GB.UTF-8", "ja_JP.UTF-8", {}},
        LocaleCase{"LC_MESSAGES before LANG", nullptr, nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", {"en"}},
        LocaleCase{"an empty LC_ALL", nullptr, "", nullptr, "ja_JP.UTF-8", {"ja"}},
        // LANGUAGE lists the wanted languages first, and is ignored under C.
        LocaleCase{"LANGUAGE first", "fr:ja_JP", nullptr, nullptr, "de_DE.UTF-8", {"fr", "ja", "de"}},
        LocaleCase{"LANGUAGE with empty entries", ":en_US:", nullptr, nullptr, "ja_JP.UTF-8", {"en", "ja"}},
        LocaleCase{"LANGUAGE under C", "ja", nullptr, nullptr, "C", {}},
        LocaleCase{"LANGUAGE with nothing else set", "ja", nullptr, nullptr, nullptr, {}},
        LocaleCase{"an empty LANGUAGE", "", nullptr, nullptr, "ja_JP.UTF-8", {"ja"}}));

// The code ends before the territory, encoding or modifier, whether "_", "-", "." or "@" starts
// it, and is given in lower case. "C" and "POSIX" name no language, so they must give an empty
// string even with an encoding attached, as in "C.utf8".
TEST(LanguageCodeTest, TakesTheLanguageOfALocaleOrATag) {
    EXPECT_EQ(platform::languageCodeOf("ja_JP.UTF-8"), "ja");
    EXPECT_EQ(platform::languageCodeOf("ja-JP"), "ja");
    EXPECT_EQ(platform::languageCodeOf("ja@cjknarrow"), "ja");
    EXPECT_EQ(platform::languageCodeOf("JA"), "ja");
    EXPECT_EQ(platform::languageCodeOf("pt_BR"), "pt");
    EXPECT_EQ(platform::languageCodeOf("C.utf8"), "");
    EXPECT_EQ(platform::languageCodeOf("POSIX"), "");
}

}  // namespace
