#pragma once
// The journal of a save, NAME.$j$: the evidence a save leaves beside the pair so that
// a save that stopped (a crash, a kill, a power loss) is judged on proof, never on a
// guess from the files it may have left.
//
// A save writes the journal's first line before it creates any other file, and syncs
// it: every temporary file of a save therefore lies beside a journal. Once its new
// pack and new table are complete and synced, it appends the commit line, which names
// what the new table is and what the pack must be for that table to describe it, and
// syncs that too. Only then does it rename anything. So:
// - no commit line: nothing was renamed, the old pair is whole, and whatever the save
//   left is removed;
// - a commit line: the new table waiting in NAME.$t$ is put in place only when it is
//   the table the journal names and the pack beside it is the pack the journal names.
//
// The journal is plain text, one line each, names in hexadecimal:
//   MoraPack save journal 1
//   table <file name of the table>
//   commit <table size> <table digest> <pack file name or -> <pack size> <pack digest> check <check>
// where <check> is the digest of the commit line up to it, so that a commit line cut
// short by a power loss is never taken for a whole one.

#include <cstdint>
#include <optional>
#include <string>

namespace archive {

// What a file held: its size and a digest of its bytes (all of them when the file is
// small, otherwise evenly spread spans of it, the first and last included).
struct Fingerprint {
    std::uint64_t size = 0;
    std::uint64_t digest = 0;
    bool operator==(const Fingerprint& other) const { return size == other.size && digest == other.digest; }
    bool operator!=(const Fingerprint& other) const { return !(*this == other); }
};

// The fingerprint of the file at `path`; nullopt, with the reason in `error`, when it
// cannot be read.
std::optional<Fingerprint> fingerprintOf(const std::string& path, int& error);

struct JournalCommit {
    Fingerprint table;     // the new table, NAME.$t$
    std::string packName;  // the pack's file name in the table's folder; "" when there is none
    Fingerprint pack;      // the pack the new table describes
};

struct Journal {
    // The first lines are whole; a journal cut short at its creation is not.
    bool begun = false;
    std::string tableName;  // the file name of the table the save wrote
    std::optional<JournalCommit> commit;
};

// The journal's first lines, for the table file named `tableName`.
std::string journalBeginning(const std::string& tableName);
// The commit line.
std::string journalCommitLine(const JournalCommit& commit);
// Reads a journal's text.
Journal readJournal(const std::string& text);

}  // namespace archive
