#include "archive/pair_files.h"

#include "platform/paths.h"

namespace archive {

bool isArchiveFile(const std::string& path) {
    const std::string extension = platform::asciiLower(platform::extensionOf(path));
    return extension == ".tbl" || extension == ".pp";
}

std::string tableOfPair(const std::string& path) {
    const bool pack = platform::asciiLower(platform::extensionOf(path)) == ".pp";
    return platform::resolveCaseInsensitive(pack ? platform::changeExtension(path, ".tbl") : path);
}

}  // namespace archive

namespace archive {

std::string packPathFor(const std::string& tablePath) {
    return platform::resolveCaseInsensitive(platform::changeExtension(tablePath, ".pp"));
}

// The files of a save are always exactly named: a file that differs only in letter
// case belongs to nobody we know of.
std::string tempPackPathFor(const std::string& tablePath) { return platform::changeExtension(tablePath, ".$p$"); }

std::string tempTablePathFor(const std::string& tablePath) { return platform::changeExtension(tablePath, ".$t$"); }

std::string journalPathFor(const std::string& tablePath) { return platform::changeExtension(tablePath, ".$j$"); }

bool isSaveFile(const std::string& path) {
    const std::string extension = platform::asciiLower(platform::extensionOf(path));
    return extension == ".$t$" || extension == ".$p$" || extension == ".$j$";
}

}  // namespace archive
