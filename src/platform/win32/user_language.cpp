#include "platform/user_language.h"

#include <windows.h>

namespace platform {

std::vector<std::string> userInterfaceLanguages() {
    // The ISO 639 name of the user's UI language ("ja", "en"); a Windows always has one.
    const LCID locale = MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT);
    wchar_t name[16] = {};
    if (::GetLocaleInfoW(locale, LOCALE_SISO639LANGNAME, name, int(sizeof name / sizeof name[0])) <= 0) return {};
    std::string code;
    for (const wchar_t* c = name; *c; ++c) code += char(*c < 0x80 ? *c : '?');
    code = languageCodeOf(code);
    if (code.empty()) return {};
    return {code};
}

}  // namespace platform
