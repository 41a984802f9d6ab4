/*
 * Lists a folder's regular files without a leading dot, links to such files included; a read error
 * empties the list.
 */
#include "platform/wildcard_files.h"

#include <cerrno>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace platform {

bool programExpandsWildcards() { return false; }

int listWildcardCandidates(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    const std::string path = folder.empty() ? std::string(".") : folder;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), &::closedir);
    if (!dir) return errno != 0 ? errno : EIO;
    errno = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        struct stat info;
        if (name[0] != '.' && ::fstatat(::dirfd(dir.get()), name.c_str(), &info, 0) == 0 && S_ISREG(info.st_mode))
            names.push_back(name);
        // readdir returns null both at the end and on failure, so errno, which a failed fstatat
        // sets, must be 0 before the next call.
        errno = 0;
    }
    if (errno != 0) {
        names.clear();
        return errno;
    }
    return 0;
}

}  // namespace platform
