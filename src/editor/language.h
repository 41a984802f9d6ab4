#pragma once
// Which language a front-end shows, decided once for every front-end: the language
// the user chose (the settings file's key, the window's Language menu, the tool's
// --lang) when there is one; else the system's (platform/user_language.h): Japanese
// for Japanese, English for English and for every other language the catalogue does
// not have; else, when the system names none (an unset, C or POSIX locale: a script,
// a service), the front-end's own: the window's is the original program's texts, the
// tool's is English, which the scripts that read its lines have always read.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/texts.h"

namespace editor {

// What a front-end shows when the system names no language.
inline constexpr Language kWindowLanguageUnnamed = Language::Japanese;
inline constexpr Language kToolLanguageUnnamed = Language::English;

// A language's name in the settings file and on the command line: "ja", "en".
const char* languageCode(Language language);
// The language of such a name (letter case ignored); nothing for another name.
std::optional<Language> languageOfCode(std::string_view code);

// The system's language among `languages` (language codes, most wanted first): the
// first the catalogue has; English when there are languages but none of those;
// nothing when there are none.
std::optional<Language> systemLanguage(const std::vector<std::string>& languages);

// The language to show: `chosen` when set, else the system's, else `unnamed`.
Language languageToShow(std::optional<Language> chosen, const std::vector<std::string>& systemLanguages,
                        Language unnamed);

// The language the running program's system names for a front-end whose own is
// `unnamed` (the user's choice aside).
Language languageOfSystem(Language unnamed);

}  // namespace editor
