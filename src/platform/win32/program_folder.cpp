// The system's part of the program folders on Windows: environment variables, the
// user's own folders (%LOCALAPPDATA%\MoraPack) and the running program's file.

#include "platform/program_folder.h"

#include <windows.h>

#include <vector>

#include "platform/paths.h"
#include "platform/system_primitives.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// The environment variable as UTF-8; "" when it is not set.
std::string wideEnvironmentValue(const wchar_t* name) {
    std::vector<wchar_t> value(32768);
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), DWORD(value.size()));
    if (length == 0 || length >= value.size()) return std::string();
    return win32::fromWide(value.data(), length);
}

}  // namespace

namespace system {

std::string environmentValue(const char* name) {
    const std::optional<std::wstring> wide = win32::toWide(name);
    return wide ? wideEnvironmentValue(wide->c_str()) : std::string();
}

// %LOCALAPPDATA%\MoraPack\ for both, as Windows programs keep per-user data that does
// not roam.
ProgramFolders installedProgramFolders() {
    ProgramFolders folders;
    std::string local = wideEnvironmentValue(L"LOCALAPPDATA");
    if (local.empty()) {
        // Without a profile there is no folder of the user's: never the current drive's root.
        const std::string profile = homeFolder();
        if (profile.empty()) return folders;
        local = profile + "AppData/Local";
    }
    folders.settings = folders.data = withTrailingSlash(local) + "MoraPack/";
    return folders;
}

}  // namespace system

std::string homeFolder() {
    const std::string profile = wideEnvironmentValue(L"USERPROFILE");
    return profile.empty() ? std::string() : withTrailingSlash(profile);
}

std::string runningProgramPath() {
    std::vector<wchar_t> path(32768);
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (length == 0 || length >= path.size()) return std::string();
    std::string utf8 = win32::fromWide(path.data(), length);
    for (char& c : utf8)
        if (c == '\\') c = '/';
    return utf8;
}

unsigned long processId() { return static_cast<unsigned long>(::GetCurrentProcessId()); }

}  // namespace platform
