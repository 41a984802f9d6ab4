#pragma once
// The journal of a save, NAME.$j$: the evidence a save leaves beside the pair so that
// a save that stopped (a crash, a kill, a power loss, a rename that failed) is judged
// on proof, never on a guess from the files it may have left.
//
// A save writes the journal's first lines before it creates any other file, and syncs
// them with the folder: every temporary file of a save therefore lies beside a whole
// beginning. The beginning says what the save is about to do (write a new pack, or
// only the table) and how the pack it replaces or keeps looked when it began. Once the
// new table (and pack) are complete and synced, the save appends the commit line,
// which names the new table and the pack that table describes, and syncs that too.
// Only then does it rename anything. The recovery (save_recovery.h) decides from this
// evidence and from the files on disk alone.
//
// The journal is plain text, one line each, names in hexadecimal:
//   MoraPack save journal 2
//   begin <table name> <rebuild|keep> <table stamp or -> <pack name or -> <pack stamp or -> check <check>
//   commit <new table print> <pack name or -> <pack proof or -> check <check>
// where a stamp is v:<size>:<written>:<spans> and a print c:<size>:<digest>
// (file_print.h). The pack proof is the new pack's content print when the save rebuilt
// the pack, and the kept pack's stamp when it did not; "-" when the new table describes
// no pack. <check> is the digest of its line up to it, so that a line cut short or
// changed is never taken for a whole one.
//
// Journals of the earlier format ("MoraPack save journal 1": a table line and a commit
// line with sampled fingerprints) are read too, so that a save that the earlier
// version left waiting is finished where its fingerprints prove it.

#include <cstdint>
#include <optional>
#include <string>

#include "archive/file_print.h"
#include "platform/locked_file.h"

namespace archive {

// What the save set out to do.
enum class SavePlan {
    Rebuild,   // a new pack NAME.$p$, renamed over the pack before the table is renamed
    KeepPack,  // the table alone; the pack is not touched
    Unknown,   // a journal of the earlier format does not say
};

struct PackProof {
    enum class Kind {
        None,     // the new table describes no pack
        Content,  // every byte of the new pack
        Stamp,    // the kept pack's version stamp
        Earlier,  // a fingerprint of the earlier format (see earlierPrintMatches)
    };
    Kind kind = Kind::None;
    ContentPrint content;  // Content, Earlier
    VersionStamp stamp;    // Stamp
};

struct JournalBegin {
    std::string tableName;  // the file name of the table the save writes
    SavePlan plan = SavePlan::Unknown;
    std::optional<VersionStamp> table;  // the table when the save began (nullopt: there was none, or unknown)
    std::string packName;   // the pack's file name as found when the save began ("" when none)
    std::optional<VersionStamp> pack;  // that pack then (nullopt: there was none, or unknown)
};

struct JournalCommit {
    ContentPrint table;   // the new table, NAME.$t$
    bool earlierTablePrint = false;  // `table` is a fingerprint of the earlier format
    std::string packName; // the pack's file name in the table's folder; "" when there is none
    PackProof pack;       // the pack the new table describes
};

enum class JournalForm {
    CutAtCreation,  // a beginning cut short while it was first written: nothing after it existed yet
    Damaged,        // not a journal as a save writes one (changed, cut inside, an unknown format)
    Begun,          // a whole beginning, no whole commit line (one cut short at its writing counts as none)
    Committed,      // a whole beginning and a whole, checked commit line, and nothing after it
};

struct Journal {
    JournalForm form = JournalForm::Damaged;
    int version = 0;  // 2, or 1 for the earlier format
    JournalBegin begin;
    std::optional<JournalCommit> commit;
};

// The journal's first lines.
std::string journalBeginning(const JournalBegin& begin);
// The commit line.
std::string journalCommitLine(const JournalCommit& commit);
// Reads a journal's text, found beside the table named `tableName` (what a journal
// cut short at its creation is told apart by).
Journal readJournal(const std::string& text, const std::string& tableName);

// Whether `print`, read from a journal of the earlier format, proves the file at
// `path` (or the open `file`): only prints of whole files prove anything, never the
// sampled ones of files over 8 MiB.
bool earlierPrintMatches(const ContentPrint& print, const std::string& path);
bool earlierPrintMatches(const ContentPrint& print, platform::LockedFile& file);

}  // namespace archive
