// The journal a save keeps beside the pair: what its text says, and that no journal
// cut short or changed is ever read as one that commits a save.

#include "archive/save_journal.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/ArchiveBuilder.h"
#include "support/TempFolder.h"

namespace {

using archive::Journal;
using archive::JournalForm;
using archive::PackProof;
using archive::SavePlan;

archive::JournalBegin beginOf(SavePlan plan, bool withPack) {
    archive::JournalBegin begin;
    begin.tableName = "a.tbl";
    begin.plan = plan;
    if (withPack) {
        begin.packName = "A.PP";
        begin.pack = archive::VersionStamp{123456, -42, 0x0123456789abcdefull};
    }
    return begin;
}

archive::JournalCommit commitOf(PackProof::Kind kind) {
    archive::JournalCommit commit;
    commit.table = {2304, 0xfedcba9876543210ull};
    commit.pack.kind = kind;
    if (kind != PackProof::Kind::None) commit.packName = "A.PP";
    commit.pack.content = {99999, 0x1111222233334444ull};
    commit.pack.stamp = {99999, 16000000000000000ll, 0x5555666677778888ull};
    return commit;
}

void expectSameCommit(const archive::JournalCommit& read, const archive::JournalCommit& written) {
    EXPECT_EQ(read.table, written.table);
    EXPECT_FALSE(read.earlierTablePrint);
    EXPECT_EQ(read.packName, written.packName);
    EXPECT_EQ(read.pack.kind, written.pack.kind);
    if (written.pack.kind == PackProof::Kind::Content) {
        EXPECT_EQ(read.pack.content, written.pack.content);
    }
    if (written.pack.kind == PackProof::Kind::Stamp) {
        EXPECT_EQ(read.pack.stamp, written.pack.stamp);
    }
}

TEST(SaveJournalTest, ReadsWhatTheSaveWrote) {
    struct Case {
        const char* what;
        SavePlan plan;
        bool packAtBegin;
        PackProof::Kind proof;
    };
    const Case cases[] = {
        {"a rebuilt pack over a pack", SavePlan::Rebuild, true, PackProof::Kind::Content},
        {"a rebuilt pack under a new name", SavePlan::Rebuild, false, PackProof::Kind::Content},
        {"the table alone, the pack kept", SavePlan::KeepPack, true, PackProof::Kind::Stamp},
        {"the table alone, no pack", SavePlan::KeepPack, false, PackProof::Kind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const archive::JournalBegin begin = beginOf(c.plan, c.packAtBegin);
        const std::string beginning = archive::journalBeginning(begin);
        const Journal begun = archive::readJournal(beginning, "a.tbl");
        EXPECT_EQ(begun.form, JournalForm::Begun);
        EXPECT_EQ(begun.version, 2);
        EXPECT_EQ(begun.begin.tableName, "a.tbl");
        EXPECT_EQ(begun.begin.plan, c.plan);
        EXPECT_EQ(begun.begin.packName, begin.packName);
        EXPECT_EQ(begun.begin.pack, begin.pack);
        EXPECT_FALSE(begun.commit);

        const archive::JournalCommit commit = commitOf(c.proof);
        const Journal committed = archive::readJournal(beginning + archive::journalCommitLine(commit), "a.tbl");
        EXPECT_EQ(committed.form, JournalForm::Committed);
        ASSERT_TRUE(committed.commit);
        expectSameCommit(*committed.commit, commit);
    }
}

// Cut short anywhere, a committed journal is never read as committed: inside its first
// lines it reads as cut at its creation, inside the commit line as begun; changed in
// any byte, it is never read as committed either (a changed commit line fails its
// check; anything else changed is no journal a save writes).
TEST(SaveJournalTest, NoCutOrChangedJournalCommits) {
    const std::string beginning = archive::journalBeginning(beginOf(SavePlan::Rebuild, true));
    const std::string text = beginning + archive::journalCommitLine(commitOf(PackProof::Kind::Content));
    for (std::size_t length = 0; length < text.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length));
        const Journal cut = archive::readJournal(text.substr(0, length), "a.tbl");
        EXPECT_NE(cut.form, JournalForm::Committed);
        if (length < beginning.size()) EXPECT_EQ(cut.form, JournalForm::CutAtCreation);
        else EXPECT_EQ(cut.form, JournalForm::Begun);
    }
    for (std::size_t at = 0; at < text.size(); ++at) {
        for (const unsigned char change : {0x01, 0x20, 0x80}) {
            std::string changed = text;
            changed[at] = char(changed[at] ^ change);
            const Journal read = archive::readJournal(changed, "a.tbl");
            EXPECT_NE(read.form, JournalForm::Committed) << "byte " << at << " changed by " << int(change);
        }
    }
    // A whole line after the commit is no journal a save writes.
    EXPECT_EQ(archive::readJournal(text + text.substr(text.find("commit")), "a.tbl").form, JournalForm::Damaged);
}

// The check is the line's own: a commit line whose numbers were changed but whose check
// was left, however well formed, does not commit.
TEST(SaveJournalTest, TheCommitLineIsCheckedAgainstItself) {
    const std::string beginning = archive::journalBeginning(beginOf(SavePlan::Rebuild, true));
    archive::JournalCommit commit = commitOf(PackProof::Kind::Content);
    const std::string line = archive::journalCommitLine(commit);
    commit.pack.content.size += 1;
    const std::string other = archive::journalCommitLine(commit);
    const std::string forged = other.substr(0, other.find(" check ")) + line.substr(line.find(" check "));
    EXPECT_EQ(archive::readJournal(beginning + line, "a.tbl").form, JournalForm::Committed);
    EXPECT_EQ(archive::readJournal(beginning + forged, "a.tbl").form, JournalForm::Damaged);
}

// A line whose check holds but which is not as a save writes one (another writer, a
// journal edited by hand and its check made anew) is no journal: every field must be
// of its form. The beginning names the table a.tbl ("612e74626c") and, with its stamp,
// the pack a.pp ("612e7070").
TEST(SaveJournalTest, LinesASaveWouldNotWriteAreNoJournalThoughTheirCheckHolds) {
    const auto checked = [](const std::string& fields) {
        char check[17];
        std::snprintf(check, sizeof check, "%016llx", static_cast<unsigned long long>(archive::digestOf(fields)));
        return fields + " check " + check + "\n";
    };
    const std::string header = "MoraPack save journal 2\n";
    const std::string stamp = "v:10:-20:0123456789abcdef";
    const std::string begin = "begin 612e74626c rebuild " + stamp + " 612e7070 " + stamp;
    const std::string commit = "commit c:2304:fedcba9876543210 612e7070 c:99999:1111222233334444";
    // As the save writes them, they are read.
    ASSERT_EQ(archive::readJournal(header + checked(begin), "a.tbl").form, JournalForm::Begun);
    ASSERT_EQ(archive::readJournal(header + checked(begin) + checked(commit), "a.tbl").form, JournalForm::Committed);

    struct Case {
        const char* what;
        std::string begin;
        std::string commit;  // "" for none
    };
    const Case cases[] = {
        {"a number of 15 digits", "begin 612e74626c rebuild v:10:-20:0123456789abcde 612e7070 " + stamp, ""},
        {"a number with an upper-case digit", "begin 612e74626c rebuild v:10:-20:0123456789ABCDEF 612e7070 " + stamp, ""},
        {"a name of an odd number of digits", "begin 612e74626 rebuild " + stamp + " 612e7070 " + stamp, ""},
        {"an empty table name", "begin  rebuild " + stamp + " 612e7070 " + stamp, ""},
        {"a stamp without its v", "begin 612e74626c rebuild x:10:-20:0123456789abcdef 612e7070 " + stamp, ""},
        {"a stamp of five parts", "begin 612e74626c rebuild v:10:-20:0123456789abcdef:1 612e7070 " + stamp, ""},
        {"an unknown plan", "begin 612e74626c maybe " + stamp + " 612e7070 " + stamp, ""},
        {"a first line that does not begin", "start 612e74626c rebuild " + stamp + " 612e7070 " + stamp, ""},
        {"a pack named without its stamp", "begin 612e74626c rebuild " + stamp + " 612e7070 -", ""},
        {"a pack's stamp without its name", "begin 612e74626c rebuild " + stamp + " - " + stamp, ""},
        {"a field too many", begin + " -", ""},
        {"a second line that does not commit", begin, "finish c:2304:fedcba9876543210 612e7070 c:99999:1111222233334444"},
        {"a print without its c", begin, "commit x:2304:fedcba9876543210 612e7070 c:99999:1111222233334444"},
        {"a pack named without its proof", begin, "commit c:2304:fedcba9876543210 612e7070 -"},
        {"a proof without its pack's name", begin, "commit c:2304:fedcba9876543210 - c:99999:1111222233334444"},
        {"a proof of no form", begin, "commit c:2304:fedcba9876543210 612e7070 p:99999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = header + checked(c.begin) + (c.commit.empty() ? "" : checked(c.commit));
        EXPECT_EQ(archive::readJournal(text, "a.tbl").form, JournalForm::Damaged);
    }
}

// A journal cut at its creation is told apart only by the table it begins to name: the
// beginning of another table's journal (a.TBL beside a.tbl) is not this table's.
TEST(SaveJournalTest, ACutBeginningBelongsToTheTableItNames) {
    archive::JournalBegin begin = beginOf(SavePlan::Rebuild, false);
    begin.tableName = "a.TBL";
    const std::string other = archive::journalBeginning(begin);
    const std::string cut = other.substr(0, other.find(" rebuild") + 3);
    EXPECT_EQ(archive::readJournal(cut, "a.TBL").form, JournalForm::CutAtCreation);
    EXPECT_EQ(archive::readJournal(cut, "a.tbl").form, JournalForm::Damaged);
    EXPECT_EQ(archive::readJournal("", "a.tbl").form, JournalForm::CutAtCreation);
    EXPECT_EQ(archive::readJournal("MoraPack", "a.tbl").form, JournalForm::CutAtCreation);
    EXPECT_EQ(archive::readJournal("Something else", "a.tbl").form, JournalForm::Damaged);
}

// Journals the earlier version wrote: their prints prove a file only when they covered
// all of it (files up to 8 MiB).
TEST(SaveJournalTest, ReadsTheEarlierFormat) {
    testsupport::TempFolder dir;
    const std::string table = testsupport::patternBytes(3000, 1);
    testsupport::writeFile(dir.file("a.$t$"), table);
    // The earlier fingerprint of a whole file: FNV-1a over its size, the offset 0 and
    // its bytes.
    auto fnv = [](const std::string& bytes) {
        std::uint64_t value = 0xCBF29CE484222325ull;
        auto add = [&value](const std::string& more) {
            for (const unsigned char byte : more) {
                value ^= byte;
                value *= 0x100000001B3ull;
            }
        };
        std::string size(8, '\0');
        for (int i = 0; i < 8; ++i) size[std::size_t(i)] = char(std::uint64_t(bytes.size()) >> (8 * i));
        add(size);
        add(std::string(8, '\0'));
        add(bytes);
        return value;
    };
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(fnv(table)));
    const std::string fields = "commit " + std::to_string(table.size()) + " " + digest + " 612e7070 5 " + digest;
    std::uint64_t check = 0xCBF29CE484222325ull;
    for (const unsigned char byte : fields) {
        check ^= byte;
        check *= 0x100000001B3ull;
    }
    char checkText[17];
    std::snprintf(checkText, sizeof checkText, "%016llx", static_cast<unsigned long long>(check));
    const std::string text = "MoraPack save journal 1\ntable 612e74626c\n" + fields + " check " + checkText + "\n";

    const Journal read = archive::readJournal(text, "a.tbl");
    EXPECT_EQ(read.version, 1);
    EXPECT_EQ(read.form, JournalForm::Committed);
    EXPECT_EQ(read.begin.tableName, "a.tbl");
    EXPECT_EQ(read.begin.plan, SavePlan::Unknown);
    ASSERT_TRUE(read.commit);
    EXPECT_TRUE(read.commit->earlierTablePrint);
    EXPECT_EQ(read.commit->packName, "a.pp");
    EXPECT_EQ(read.commit->pack.kind, PackProof::Kind::Earlier);
    EXPECT_TRUE(archive::earlierPrintMatches(read.commit->table, dir.file("a.$t$")));
    platform::LockedFile open = platform::LockedFile::openForReading(dir.file("a.$t$"));
    EXPECT_TRUE(archive::earlierPrintMatches(read.commit->table, open));
    open.close();
    testsupport::writeFile(dir.file("a.$t$"), table + "x");
    EXPECT_FALSE(archive::earlierPrintMatches(read.commit->table, dir.file("a.$t$")));
    // A print of a file over 8 MiB was of samples only: it proves nothing.
    EXPECT_FALSE(archive::earlierPrintMatches({std::uint64_t(9) << 20, 1}, dir.file("a.$t$")));
    // One of 8 MiB was of every byte.
    const std::string whole = testsupport::patternBytes(std::size_t(8) << 20, 2);
    testsupport::writeFile(dir.file("big"), whole);
    EXPECT_TRUE(archive::earlierPrintMatches({whole.size(), fnv(whole)}, dir.file("big")));
    platform::LockedFile big = platform::LockedFile::openForReading(dir.file("big"));
    EXPECT_TRUE(archive::earlierPrintMatches({whole.size(), fnv(whole)}, big));
    big.close();
    testsupport::writeFile(dir.file("big"), whole + "x");
    EXPECT_FALSE(archive::earlierPrintMatches({whole.size() + 1, fnv(whole + "x")}, dir.file("big")));

    // A commit line changed but for its check is no commit of the earlier format either.
    std::string changed = text;
    changed[changed.find("commit ") + 7] ^= 1;
    EXPECT_EQ(archive::readJournal(changed, "a.tbl").form, JournalForm::Damaged);

    EXPECT_EQ(archive::readJournal("MoraPack save journal 1\ntable 612e74626c\n", "a.tbl").form, JournalForm::Begun);
    EXPECT_EQ(archive::readJournal("MoraPack save journal 1\ntablX 612e74626c\n", "a.tbl").form, JournalForm::Damaged);
    EXPECT_EQ(archive::readJournal("MoraPack save journal 1\ntable 612e74", "a.tbl").form, JournalForm::CutAtCreation);
}

}  // namespace
