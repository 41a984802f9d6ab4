/*
 * Cuts locale names down to lower-case language codes and builds the preference list from variable
 * values the caller passes in.
 */
#include "platform/user_language.h"

#include "platform/paths.h"

namespace platform {

std::string languageCodeOf(const std::string& locale) {
    // Without a separator find_first_of gives npos and the whole name is kept; "C.UTF-8" becomes
    // "c".
    const std::string code = asciiLower(locale.substr(0, locale.find_first_of("_.@-")));
    if (code == "c" || code == "posix") return {};
    return code;
}

std::vector<std::string> languagesOfLocale(const char* language, const char* lcAll, const char* lcMessages,
                                           const char* lang) {
    const char* messages = nullptr;
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value && *value) {
            messages = value;
            break;
        }
    }
    std::vector<std::string> languages;
    if (!messages || languageCodeOf(messages).empty()) return languages;
    if (language) {
        const std::string list = language;
        // `<=` is safe, as `from` ends at size + 1; empty entries, as in "de::ja", are dropped
        // below.
        for (std::size_t from = 0; from <= list.size();) {
            std::size_t colon = list.find(':', from);
            if (colon == std::string::npos) colon = list.size();
            const std::string code = languageCodeOf(list.substr(from, colon - from));
            if (!code.empty()) languages.push_back(code);
            from = colon + 1;
        }
    }
    // Can repeat a code: "de:ja" with ja_JP gives de, ja, ja.
    languages.push_back(languageCodeOf(messages));
    return languages;
}

}  // namespace platform
