#pragma once
// Which files a save under a table name writes: the one rule behind every front-end's
// Save, Save as and command-line save (ArchiveSession::save, filesReplacedBy).
//
// - A name that is the table the archive was loaded from (or last saved as), under any
//   name of that very file (a symbolic link to it, a hard link such as a `cp -al`
//   backup, another spelling of its path), saves under the source's own names: its
//   table and the pack it was loaded with. Writing the typed name instead would put the
//   new table at the link's name and the new pack over the source's pack, splitting
//   both pairs.
// - Any other name writes exactly that table and its pack NAME.pp (never a sibling
//   that differs only in letter case, which may be another archive's).
// - A name that is a symbolic link is written where the link leads, and the link
//   stays; the save's temporaries and journal then lie beside the real files, where
//   the recovery looks for them. A hard link is not followed: the save's rename gives
//   the name a new file, and the other names keep the old one.
// - The two files must stay one pair in one folder. Where links would put the table
//   and its pack in different folders, or lead the pack to another archive's pack, the
//   save is refused (PairAcrossLinks), as it is for a link that leads to no file
//   (LinkLeadsNowhere): a save never creates a pair where a dangling link points.
// - A name of a save's own files (NAME.$p$, NAME.$t$, NAME.$j$) is no table name: the
//   save would take that file, and the journal beside it, for its own (SaveFileAsTable).

#include <string>
#include <vector>

#include "archive/failure.h"

namespace archive {

struct SaveTarget {
    // The archive's table name after the save: the source's own name when the name
    // given is the source table, else the name given.
    std::string name;
    // The pack beside `name`: the source's pack as it was found at load, or exactly
    // `name` with ".pp".
    std::string packName;
    // The files written, links followed (the names themselves when no link is
    // involved): the save renames its new files over these.
    std::string table;
    std::string pack;
    // The pair the archive was loaded from (or last saved as).
    bool ofSource = false;
    // Set when the save must not be made: nothing is written then.
    MaybeFailure refusal;
};

// Whether `path` names the table `table` ("" names none): the same path, or the same
// file under another name.
bool namesTable(const std::string& path, const std::string& table);

// Where a save under the table name `requested` writes, for an archive whose members
// come from the pair `sourceTable` / `sourcePack` ("" when it has none).
SaveTarget saveTargetFor(const std::string& requested, const std::string& sourceTable, const std::string& sourcePack);

}  // namespace archive
