// The game's install folder on Windows: the machine's own registry, read through
// RegGetValueW. The game is a 32-bit program, so its key lies in the 32-bit view
// (Wow6432Node on a 64-bit system); the 64-bit view is read when that has none. There
// is no Wine prefix: paths are the system's own and need no mapping.

#include "platform/wine_registry.h"

#include <windows.h>

#include <vector>

#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// The key opened in the registry view `view` (KEY_WOW64_32KEY or KEY_WOW64_64KEY),
// then the value read from it.
std::string readString(const std::wstring& keyPath, const std::wstring& value, REGSAM view) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
        return std::string();
    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ;
    DWORD size = 0;
    std::string found;
    if (::RegGetValueW(key, nullptr, value.c_str(), flags, nullptr, nullptr, &size) == ERROR_SUCCESS) {
        std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
        size = DWORD(text.size() * sizeof(wchar_t));
        if (::RegGetValueW(key, nullptr, value.c_str(), flags, nullptr, text.data(), &size) == ERROR_SUCCESS)
            found = win32::fromWide(std::wstring(text.data()));
    }
    ::RegCloseKey(key);
    return found;
}

}  // namespace

std::string defaultWinePrefix() { return std::string(); }

std::string readMachineString(const std::string& /*prefix*/, const std::string& keyPath, const std::string& valueName) {
    std::optional<std::wstring> key = win32::toWide(keyPath);
    const std::optional<std::wstring> value = win32::toWide(valueName);
    if (!key || !value) return std::string();
    while (!key->empty() && key->front() == L'\\') key->erase(0, 1);
    const std::string found = readString(*key, *value, KEY_WOW64_32KEY);
    return found.empty() ? readString(*key, *value, KEY_WOW64_64KEY) : found;
}

std::string mapWindowsPath(const std::string& /*prefix*/, const std::string& windowsPath) {
    // Already a path of this system; only the separators become the program's.
    if (windowsPath.size() < 2 || windowsPath[1] != ':') return std::string();
    std::string path = windowsPath;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

}  // namespace platform
