#pragma once
// The languages the user's system names for its user interface, most wanted first,
// as language codes ("ja", "en", "de"). Which of them the program speaks is the
// editor's rule (editor/language.h); this unit only asks the system.
//
// - On POSIX the locale variables, as GNU gettext reads them: the locale of messages
//   is LC_ALL, else LC_MESSAGES, else LANG (the first one set and not empty). When
//   that is unset, "C" or "POSIX" (also "C.UTF-8"), the system names no language, and
//   LANGUAGE is ignored, as gettext ignores it then: an unattended run (a script, a
//   service, a container) keeps the texts it always had. Otherwise the entries of
//   LANGUAGE (a list separated by ":") come first, then the locale's own language.
// - On Windows the user's UI language (GetUserDefaultUILanguage), which Wine takes
//   from the Linux locale.

#include <string>
#include <vector>

namespace platform {

std::vector<std::string> userInterfaceLanguages();

// The POSIX rule above on the values of LANGUAGE, LC_ALL, LC_MESSAGES and LANG (null
// for a variable that is not set).
std::vector<std::string> languagesOfLocale(const char* language, const char* lcAll, const char* lcMessages,
                                           const char* lang);

// The language code of a locale name or a language tag: "ja_JP.UTF-8", "ja-JP",
// "ja@cjknarrow" and "JA" give "ja"; "" for "C", "POSIX" and their variants.
std::string languageCodeOf(const std::string& locale);

}  // namespace platform
