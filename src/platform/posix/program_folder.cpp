#include "platform/program_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {
namespace {

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The value of an environment variable that names a folder, when it is an absolute
// path; "" when it is unset, empty or relative.
std::string absoluteFolderVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? withSlash(value) : std::string();
}

// $NAME, else the home folder's `fallback`; "" when neither is known.
std::string xdgFolder(const char* name, const char* fallback) {
    if (std::string folder = absoluteFolderVariable(name); !folder.empty()) return folder;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + fallback;
}

bool regularFileAt(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The home folder the user database names for the running user ("" when none).
std::string accountHomeFolder() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        found->pw_dir[0] != '/')
        return std::string();
    return withSlash(found->pw_dir);
}

}  // namespace

std::string homeFolder() {
    if (std::string home = absoluteFolderVariable("HOME"); !home.empty()) return home;
    return accountHomeFolder();
}

ProgramFolders programFolders(const std::string& ownFolder) {
    ProgramFolders folders;
    if (const char* home = std::getenv("MORAPACK_HOME"); home && *home) {
        folders.settings = folders.data = withSlash(home);
        return folders;
    }
    if (!ownFolder.empty() && regularFileAt(withSlash(ownFolder) + kSettingsFileName)) {
        folders.settings = folders.data = withSlash(ownFolder);
        return folders;
    }
    folders.installed = true;
    const std::string config = xdgFolder("XDG_CONFIG_HOME", ".config/");
    const std::string data = xdgFolder("XDG_DATA_HOME", ".local/share/");
    if (!config.empty()) folders.settings = config + "morapack/";
    if (!data.empty()) folders.data = folders.earlierSettings = data + "morapack/";
    return folders;
}

std::string runningProgramPath() {
    // From /proc: argv[0] may be a bare name found through PATH, or a link.
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, std::size_t(length)) : std::string();
}

unsigned long processId() { return static_cast<unsigned long>(::getpid()); }

}  // namespace platform
