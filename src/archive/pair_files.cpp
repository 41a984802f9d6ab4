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
