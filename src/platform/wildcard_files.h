#pragma once
// The files a wildcard of a file argument may stand for. Windows' shells (cmd,
// PowerShell) hand "*" and "?" to a program as typed, and the program expands them
// itself, as cmd's own dir and copy do; POSIX shells have expanded them before the
// program starts, so there a "*" in an argument is a character of a file name.

#include <string>
#include <vector>

namespace platform {

// Whether the program expands wildcards in its file arguments itself: true on Windows,
// false on POSIX.
bool programExpandsWildcards();

// The names of the files directly in `folder` ("" is the current folder) that a
// wildcard stands for, in the order the file system lists them: files, and links to
// files, but no folders, and no hidden or system files (Windows' attributes; on POSIX,
// names beginning with "."), as cmd's copy leaves those out. Returns 0, or the errno
// of a folder that cannot be listed.
int listWildcardCandidates(const std::string& folder, std::vector<std::string>& names);

}  // namespace platform
