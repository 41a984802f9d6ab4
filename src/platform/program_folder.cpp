/*
 * Picks a data folder from the environment or the program's own location, and asks the system for
 * the running program's path and process id.
 */
#include "platform/program_folder.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::string programFolder(const std::string& ownFolder) {
    if (const char* home = std::getenv("MORAPACK_HOME"); home && *home) return withSlash(home);
    // Returned as given: unlike the environment's folders, it gets no slash added.
    if (!ownFolder.empty() && ::access(ownFolder.c_str(), W_OK) == 0) return ownFolder;
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) data = withSlash(xdg);
    else if (const char* user = std::getenv("HOME"); user && *user) data = withSlash(user) + ".local/share/";
    // HOME=/home/u gives "/home/u/.local/share/morapack/"; with neither variable set the result is
    // relative, "morapack/".
    return data + "morapack/";
}

std::string runningProgramPath() {
    // From /proc: argv[0] may be a bare name found through PATH, or a link.
    char buffer[4096];
    // readlink adds no terminating null, so the returned length bounds the string.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, std::size_t(length)) : std::string();
}

unsigned long processId() { return static_cast<unsigned long>(::getpid()); }

}  // namespace platform
