/*
 * Works out the file names of a pair and of its save by swapping the extension of one path. Only
 * tableOfPair and packPathFor go on to resolve the letter case of the name they built; the other
 * names are pure text.
 */
#include "archive/pair_files.h"

#include "platform/paths.h"

namespace archive {

bool isArchiveFile(const std::string& path) {
    const std::string extension = platform::asciiLower(platform::extensionOf(path));
    return extension == ".tbl" || extension == ".pp";
}

std::string tableNameFor(const std::string& path) {
    const bool pack = platform::asciiLower(platform::extensionOf(path)) == ".pp";
    // "Data.PP" gives "Data.tbl", while "Data.TBL" comes back with its own spelling.
    return pack ? platform::changeExtension(path, ".tbl") : path;
}

std::string tableOfPair(const std::string& path) { return platform::resolveCaseInsensitive(tableNameFor(path)); }

std::string packNameFor(const std::string& tablePath) { return platform::changeExtension(tablePath, ".pp"); }

}  // namespace archive

namespace archive {

std::string packPathFor(const std::string& tablePath) {
    return platform::resolveCaseInsensitive(packNameFor(tablePath));
}

// The files of a save are always exactly named: a file that differs only in letter
// case belongs to nobody we know of.
std::string tempPackPathFor(const std::string& tablePath) { return platform::changeExtension(tablePath, ".$p$"); }

std::string tempTablePathFor(const std::string& tablePath) { return platform::changeExtension(tablePath, ".$t$"); }

std::string journalPathFor(const std::string& tablePath) { return platform::changeExtension(tablePath, ".$j$"); }

// The values follow the order of PairFiles' fields. All are strings, so a swapped pair would still
// compile and send a save to the wrong file.
PairFiles pairFilesOf(const std::string& tablePath) {
    return {tablePath, packPathFor(tablePath), tempPackPathFor(tablePath), tempTablePathFor(tablePath),
            journalPathFor(tablePath)};
}

// Letter case is ignored here, although the save's own names are built in lower case.
bool isSaveFile(const std::string& path) {
    const std::string extension = platform::asciiLower(platform::extensionOf(path));
    return extension == ".$t$" || extension == ".$p$" || extension == ".$j$";
}

}  // namespace archive
