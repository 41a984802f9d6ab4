#pragma once
// Where a link leads. A save writes its new files beside the old ones and renames them
// over the old names, and a rename over a link replaces the link: a game folder whose
// archives are links into a mod store would lose its links, while the store kept the
// old files. A save therefore writes where a link leads, and the link stays.

#include <string>

namespace platform {

struct LinkDestination {
    // The file the path ends at: the path itself, as given, when it names no link
    // (whether or not anything is there); otherwise the last name of the chain of
    // links, in its folder's real path (inRealFolder).
    std::string path;
    bool throughLink = false;  // the path names a link
    // 0, or why the chain of links could not be followed to a file: ENOENT when it
    // ends at nothing (a dangling link), ELOOP for a loop, EACCES ...
    int error = 0;
};
LinkDestination linkDestinationOf(const std::string& path);

// `path` with its folder part replaced by the folder's real path (absolute, with no
// link, "." or ".." left in it), so that two names of one folder read alike; "" when
// the folder cannot be resolved (errno says why).
std::string inRealFolder(const std::string& path);

}  // namespace platform
