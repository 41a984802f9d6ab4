/*
 * Chooses the folders for settings and data, and finds the running program's path and process id.
 * The first match wins: MORAPACK_HOME, then the program's own folder if it holds a settings file,
 * then the XDG folders. The first two serve settings and data alike, while the XDG case keeps them
 * apart.
 */
#include "platform/program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

// Callers rule out an empty string first, since it would come back as "/", the root.
std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// $NAME with its slash, else the home folder's `fallback`.
std::string xdgFolder(const char* name, const char* fallback) {
    if (const char* value = std::getenv(name); value && *value) return withSlash(value);
    if (const char* home = std::getenv("HOME"); home && *home) return withSlash(home) + fallback;
    return std::string();
}

bool regularFileAt(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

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
    folders.settings = xdgFolder("XDG_CONFIG_HOME", ".config/") + "morapack/";
    folders.data = xdgFolder("XDG_DATA_HOME", ".local/share/") + "morapack/";
    folders.earlierSettings = folders.data;
    return folders;
}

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
