#pragma once
// Member names as the window shows them, and the files that are archives.

#include <QString>

#include <string>

#include "platform/cp932.h"
#include "platform/paths.h"

// The shown text of a member name's raw CP932 bytes.
inline QString shownName(const std::string& bytes) { return QString::fromStdString(platform::cp932ToUtf8(bytes)); }

// A table or pack file (".tbl" or ".pp", any letter case): opened as an archive,
// never added as a member.
inline bool isArchiveFile(const std::string& path) {
    const std::string extension = platform::asciiLower(platform::extensionOf(path));
    return extension == ".tbl" || extension == ".pp";
}
