// The system's part of the program folders on POSIX: environment variables, the
// user's XDG folders and home folder, and the running program's file.

#include "platform/program_folder.h"
#include "platform/paths.h"
#include "platform/system_primitives.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {
namespace {

// The value of an environment variable that names a folder, when it is an absolute
// path; "" when it is unset, empty or relative.
std::string absoluteFolderVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? withTrailingSlash(value) : std::string();
}

// $NAME, else the home folder's `fallback`; "" when neither is known.
std::string xdgFolder(const char* name, const char* fallback) {
    if (std::string folder = absoluteFolderVariable(name); !folder.empty()) return folder;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + fallback;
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
    return withTrailingSlash(found->pw_dir);
}

}  // namespace

std::string homeFolder() {
    if (std::string home = absoluteFolderVariable("HOME"); !home.empty()) return home;
    return accountHomeFolder();
}

namespace system {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The XDG folders of the user: settings in $XDG_CONFIG_HOME/morapack/ (default
// ~/.config/morapack/), data in $XDG_DATA_HOME/morapack/ (default
// ~/.local/share/morapack/), where earlier versions kept the settings too.
ProgramFolders installedProgramFolders() {
    ProgramFolders folders;
    const std::string config = xdgFolder("XDG_CONFIG_HOME", ".config/");
    const std::string data = xdgFolder("XDG_DATA_HOME", ".local/share/");
    if (!config.empty()) folders.settings = config + "morapack/";
    if (!data.empty()) folders.data = folders.earlierSettings = data + "morapack/";
    return folders;
}

}  // namespace system

std::string runningProgramPath() {
    // From /proc: argv[0] may be a bare name found through PATH, or a link.
    char buffer[4096];
    // readlink writes no terminating NUL, so the string is built from the returned length; -1 on
    // failure gives an empty string.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, std::size_t(length)) : std::string();
}

unsigned long processId() { return static_cast<unsigned long>(::getpid()); }

}  // namespace platform
