/*
 * Turns language codes into a catalogue language and back, and falls from the user's choice
 * through the system's list to the front-end's own default.
 */
#include "editor/language.h"

#include "platform/paths.h"
#include "platform/user_language.h"

namespace editor {

const char* languageCode(Language language) {
    switch (language) {
    case Language::Japanese: return "ja";
    case Language::English: return "en";
    }
    return "ja";
}

std::optional<Language> languageOfCode(std::string_view code) {
    // The whole code must match: "JA" is found, "ja-JP" is not.
    const std::string lower = platform::asciiLower(std::string(code));
    for (const Language language : kLanguages)
        if (lower == languageCode(language)) return language;
    return std::nullopt;
}

std::optional<Language> systemLanguage(const std::vector<std::string>& languages) {
    // Kept apart from a list of unknown codes, so that languageToShow can fall back to unnamed.
    if (languages.empty()) return std::nullopt;
    // The codes "fr", "ja" give Japanese; "fr" alone gives English.
    for (const std::string& code : languages)
        if (const std::optional<Language> known = languageOfCode(code)) return known;
    return Language::English;
}

Language languageToShow(std::optional<Language> chosen, const std::vector<std::string>& systemLanguages,
                        Language unnamed) {
    if (chosen) return *chosen;
    return systemLanguage(systemLanguages).value_or(unnamed);
}

Language languageOfSystem(Language unnamed) {
    return languageToShow(std::nullopt, platform::userInterfaceLanguages(), unnamed);
}

}  // namespace editor
