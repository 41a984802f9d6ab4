// Where morapack-tool keeps its settings and staging folder on Windows: $MORAPACK_HOME
// when set, the program's own folder for a portable copy (a morapack.ini beside the
// .exe), otherwise %LOCALAPPDATA%\MoraPack, as Windows programs keep per-user data
// that does not roam.

#include "platform/program_folder.h"

#include <windows.h>

#include <vector>

#include "platform/locked_file.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

std::string withSlash(std::string folder) {
    for (char& c : folder)
        if (c == '\\') c = '/';
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The environment variable as UTF-8; "" when it is not set.
std::string environmentValue(const wchar_t* name) {
    std::vector<wchar_t> value(32768);
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), DWORD(value.size()));
    if (length == 0 || length >= value.size()) return std::string();
    return win32::fromWide(value.data(), length);
}

}  // namespace

ProgramFolders programFolders(const std::string& ownFolder) {
    ProgramFolders folders;
    if (const std::string home = environmentValue(L"MORAPACK_HOME"); !home.empty()) {
        folders.settings = folders.data = withSlash(home);
        return folders;
    }
    if (!ownFolder.empty() && fileExists(withSlash(ownFolder) + kSettingsFileName)) {
        folders.settings = folders.data = withSlash(ownFolder);
        return folders;
    }
    folders.installed = true;
    std::string local = environmentValue(L"LOCALAPPDATA");
    if (local.empty()) {
        // Without a profile there is no folder of the user's: never the current drive's root.
        const std::string profile = homeFolder();
        if (profile.empty()) return folders;
        local = profile + "AppData/Local";
    }
    folders.settings = folders.data = withSlash(local) + "MoraPack/";
    return folders;
}

std::string homeFolder() {
    const std::string profile = environmentValue(L"USERPROFILE");
    return profile.empty() ? std::string() : withSlash(profile);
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
