#pragma once
// The two files of an archive: NAME.tbl (the table) and NAME.pp (the pack). Either
// one names the pair, in any letter case, as archives copied from a Windows install
// often spell them.

#include <string>

namespace archive {

// A table or pack file (".tbl" or ".pp", any letter case): opened as an archive,
// never added as a member.
bool isArchiveFile(const std::string& path);

// The table file a path names as written: NAME.tbl for NAME.pp (any letter case),
// the path itself otherwise (Save as under a pack's name names its table).
std::string tableNameFor(const std::string& path);
// The table of the pair `path` names: tableNameFor(path); when no file has that exact
// name, the one file whose name differs from it only in letter case. The result need
// not exist.
std::string tableOfPair(const std::string& path);
// The pack of a table exactly named: NAME.pp for NAME.tbl (what a save under a new
// name writes).
std::string packNameFor(const std::string& tablePath);

// Sibling paths of a table path, the extension replaced. The pack is found whatever its
// letter case (an existing sibling that differs only in case is taken when the exact
// name does not exist); the files of a save (its new pack NAME.$p$, its new table
// NAME.$t$ and its journal NAME.$j$) are exactly named.
std::string packPathFor(const std::string& tablePath);
std::string tempPackPathFor(const std::string& tablePath);
std::string tempTablePathFor(const std::string& tablePath);
std::string journalPathFor(const std::string& tablePath);
// A file of a save in progress (NAME.$p$, NAME.$t$ or NAME.$j$, any letter case),
// never the table of a pair.
bool isSaveFile(const std::string& path);

// Every file of the pair of a table, worked out once.
struct PairFiles {
    std::string table;
    std::string pack;      // as found (packPathFor)
    std::string newPack;   // NAME.$p$
    std::string newTable;  // NAME.$t$
    std::string journal;   // NAME.$j$
};
PairFiles pairFilesOf(const std::string& tablePath);

}  // namespace archive
