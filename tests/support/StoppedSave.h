#pragma once
// What a save of a table leaves on disk, laid down step by step as the save makes its
// steps, with the journal the save itself writes: the beginning (made when the save
// starts, from the pack as it is then), the new pack and table, the commit line (from
// them as they are then), the two renames. A test stops after any step, or changes a
// file in between, and has the recovery judge what is there. Free of GoogleTest and Qt.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "archive/file_print.h"
#include "archive/pair_files.h"
#include "archive/save_journal.h"
#include "platform/paths.h"
#include "support/TempFolder.h"

namespace testsupport {

class StoppedSave {
public:
    // A save of the table at `table` (its pack as found beside it) that rebuilds the pack
    // (or only writes the table, with KeepPack).
    StoppedSave(std::string table, archive::SavePlan plan) : table_(std::move(table)), plan_(plan) {}

    std::string journalPath() const { return archive::journalPathFor(table_); }
    std::string newPackPath() const { return archive::tempPackPathFor(table_); }
    std::string newTablePath() const { return archive::tempTablePathFor(table_); }
    std::string packPath() const { return archive::packPathFor(table_); }

    // The journal's beginning, naming `journalTable` (the table's own name unless given)
    // and the pack as `packName` (the found pack's own name unless given).
    StoppedSave& begin(const std::string& journalTable = "", const std::string& packName = "") {
        archive::JournalBegin begin;
        begin.tableName = journalTable.empty() ? platform::fileNamePart(table_) : journalTable;
        begin.plan = plan_;
        int error = 0;
        if (std::filesystem::exists(table_)) begin.table = archive::versionStampOf(table_, error).value();
        if (std::filesystem::exists(packPath())) {
            begin.pack = archive::versionStampOf(packPath(), error);
            if (!begin.pack) throw std::runtime_error("no stamp of " + packPath());
            begin.packName = packName.empty() ? platform::fileNamePart(packPath()) : packName;
        }
        writeFile(journalPath(), archive::journalBeginning(begin));
        return *this;
    }
    StoppedSave& writeNewPack(const std::string& bytes) {
        writeFile(newPackPath(), bytes);
        return *this;
    }
    StoppedSave& writeNewTable(const std::string& bytes) {
        writeFile(newTablePath(), bytes);
        return *this;
    }
    // The commit line: the new table as it is now, and the new pack's bytes (rebuild) or
    // the pack's stamp (a save that keeps it), under the pack name `packName` (the found
    // pack's own name unless given).
    StoppedSave& commit(const std::string& packName = "") {
        archive::JournalCommit commit;
        int error = 0;
        commit.table = archive::contentPrintOf(newTablePath(), error).value();
        const std::string pack = plan_ == archive::SavePlan::KeepPack ? packPath() : newPackPath();
        if (std::filesystem::exists(pack)) {
            commit.packName = packName.empty() ? platform::fileNamePart(packPath()) : packName;
            if (plan_ == archive::SavePlan::KeepPack) {
                commit.pack.kind = archive::PackProof::Kind::Stamp;
                commit.pack.stamp = archive::versionStampOf(pack, error).value();
            } else {
                commit.pack.kind = archive::PackProof::Kind::Content;
                commit.pack.content = archive::contentPrintOf(pack, error).value();
            }
        }
        writeFile(journalPath(), readFile(journalPath()) + archive::journalCommitLine(commit));
        return *this;
    }
    // The commit of a save by the earlier version instead (journal format 1): its table
    // line, then a commit line with the fingerprints of the new table and of the pack
    // it describes (the new pack, or the pack as found with KeepPack), checked. It
    // replaces any journal there: the earlier format had no beginning of this kind.
    StoppedSave& commitEarlier() {
        const std::string table = readFile(newTablePath());
        const std::string pack = plan_ == archive::SavePlan::KeepPack ? packPath() : newPackPath();
        std::string fields = "commit " + std::to_string(table.size()) + " " + hex16(earlierFingerprint(table)) + " ";
        if (std::filesystem::exists(pack)) {
            const std::string bytes = readFile(pack);
            fields += hexOf(platform::fileNamePart(packPath())) + " " + std::to_string(bytes.size()) + " " +
                      hex16(earlierFingerprint(bytes));
        } else {
            fields += "- 0 " + hex16(0);
        }
        writeFile(journalPath(), "MoraPack save journal 1\ntable " + hexOf(platform::fileNamePart(table_)) + "\n" +
                                     fields + " check " + hex16(fnv1a(fields)) + "\n");
        return *this;
    }
    StoppedSave& renamePack() {
        std::filesystem::rename(newPackPath(), packPath());
        return *this;
    }
    StoppedSave& renameTable() {
        std::filesystem::rename(newTablePath(), table_);
        return *this;
    }

private:
    // FNV-1a, 64 bits, as the earlier format made its fingerprints and checks.
    static std::uint64_t fnv1a(const std::string& bytes) {
        std::uint64_t value = 0xCBF29CE484222325ull;
        for (const unsigned char byte : bytes) {
            value ^= byte;
            value *= 0x100000001B3ull;
        }
        return value;
    }
    // The earlier fingerprint of a whole file: its size (8 bytes, little-endian), the
    // offset 0 of its one span (8 bytes), then its bytes.
    static std::uint64_t earlierFingerprint(const std::string& bytes) {
        std::string stream(16, '\0');
        for (int i = 0; i < 8; ++i) stream[std::size_t(i)] = char(std::uint64_t(bytes.size()) >> (8 * i));
        return fnv1a(stream + bytes);
    }
    static std::string hex16(std::uint64_t number) {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(number));
        return text;
    }
    static std::string hexOf(const std::string& bytes) {
        static const char digits[] = "0123456789abcdef";
        std::string text;
        for (const unsigned char byte : bytes) {
            text += digits[byte >> 4];
            text += digits[byte & 15];
        }
        return text;
    }

    std::string table_;
    archive::SavePlan plan_;
};

}  // namespace testsupport
