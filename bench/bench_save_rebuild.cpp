// A save that rebuilds a large pack, timed side by side with cp of the same pack on the
// same disk. Goal: the save within 1.3x of cp.
//
// Usage: bench_save_rebuild [folder] [pack MiB] [members] [rounds]
//   folder   where the data are made (default /tmp); a fresh subfolder is used and
//            removed afterwards
//   pack MiB size of the pack (default 1024)
//   members  member count (default 1000)
//   rounds   timing rounds (default 2); the last one is reported as the result
//
// The pack has a gap behind every member, so a save must rebuild it. Each round times
// cp of the pack, cp followed by fsync of the copy (the save syncs its new files), and
// the save under a new name (the pack copied member by member, the table encoded, both
// synced and renamed into place). The last round counts: the page cache then holds
// the source for all three alike.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive_save.h"
#include "archive/codec.h"
#include "archive/table.h"
#include "archive/table_file.h"

namespace {

// The codec the benchmark encodes and decodes with, as a run holds one.
archive::Codec& benchCodec() {
    static archive::Codec codec;
    return codec;
}

namespace fs = std::filesystem;

double secondsOf(const std::function<bool()>& work, bool& ok) {
    const auto start = std::chrono::steady_clock::now();
    ok = work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// Writes NAME.tbl / NAME.pp: `members` members of about packBytes / members bytes each,
// in table order, each followed by a 512-byte gap.
bool makeArchive(const std::string& tablePath, std::uint64_t packBytes, int members) {
    const std::uint64_t gap = 512;
    const std::uint64_t memberBytes = packBytes / std::uint64_t(members) - gap;
    archive::TableImage table = archive::TableImage::newEmpty();
    for (int i = 0; i < members; ++i) {
        if (!table.grow()) return false;
        char name[32];
        std::snprintf(name, sizeof name, "data/m%05d.bin", i);
        const int index = table.append(name);
        table.setStoredLength(index, std::uint32_t(memberBytes));
    }
    table.sortAndReindex();

    std::vector<char> bytes(memberBytes);
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    std::ofstream pack(archive::packPathFor(tablePath), std::ios::binary | std::ios::trunc);
    const std::vector<char> filler(gap, '\0');
    std::uint64_t offset = 0;
    for (int i = 0; i < members; ++i) {
        table.setPackOffset(i, std::uint32_t(offset));
        char label[32];  // members differ
        const int labelSize = std::snprintf(label, sizeof label, "member %06d", i);
        std::memcpy(bytes.data(), label, std::min(bytes.size(), std::size_t(labelSize)));
        pack.write(bytes.data(), std::streamsize(bytes.size()));
        pack.write(filler.data(), std::streamsize(filler.size()));
        offset += memberBytes + gap;
    }
    pack.close();
    if (!pack) return false;

    const std::size_t plain = table.used() + archive::kSlackBytes;
    std::vector<std::uint8_t> encoded(std::max(archive::lzssEncodeBound(plain), archive::literalEncodeBound(plain)));
    const std::size_t size = benchCodec().encodeLzss(table.block().data(), plain, encoded.data());
    std::ofstream out(tablePath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(encoded.data()), std::streamsize(size));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string parent = argc > 1 ? argv[1] : "/tmp";
    const std::uint64_t packMiB = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024;
    const int members = argc > 3 ? std::atoi(argv[3]) : 1000;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 2;
    if (packMiB == 0 || packMiB >= 4096 || members < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: %s [folder] [pack MiB below 4096] [members] [rounds]\n", argv[0]);
        return 2;
    }

    std::string folder = parent + "/morapack-bench-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string source = folder + "/source.tbl";
    const std::string target = folder + "/saved.tbl";
    const std::string copy = folder + "/copy.pp";
    const std::string syncedCopy = folder + "/synced-copy.pp";

    std::printf("making a %llu MiB pack of %d members in %s ...\n", (unsigned long long)packMiB, members,
                folder.c_str());
    if (!makeArchive(source, packMiB << 20, members)) {
        std::fprintf(stderr, "cannot make the archive\n");
        fs::remove_all(folder);
        return 1;
    }
    run("sync");

    int status = 0;
    double cpSeconds = 0, cpSyncSeconds = 0, saveSeconds = 0;
    std::printf("%-6s %10s %14s %10s\n", "round", "cp s", "cp+fsync s", "save s");
    for (int round = 1; round <= rounds && status == 0; ++round) {
        fs::remove(copy);
        fs::remove(syncedCopy);
        fs::remove(target);
        fs::remove(archive::packPathFor(target));
        run("sync");

        // Each timing starts with nothing dirty in the page cache, so that no write-back
        // of an earlier step competes with it for the disk.
        bool ok = false;
        cpSeconds = secondsOf([&] { return run("cp " + quoted(archive::packPathFor(source)) + " " + quoted(copy)); }, ok);
        if (!ok) status = 1;
        run("sync");
        cpSyncSeconds = secondsOf(
            [&] {
                return run("cp " + quoted(archive::packPathFor(source)) + " " + quoted(syncedCopy) + " && sync " +
                           quoted(syncedCopy));
            },
            ok);
        if (!ok) status = 1;

        run("sync");
        archive::LoadResult loaded = archive::loadTableFile(source, benchCodec());
        if (loaded.failure) {
            std::fprintf(stderr, "cannot load the table\n");
            status = 1;
            break;
        }
        archive::SaveOptions options;
        options.minOffset = loaded.table.minPackOffset();
        archive::MaybeFailure failure;
        saveSeconds = secondsOf(
            [&] {
                failure = archive::saveArchive(benchCodec(), loaded.table, target, source, options);
                return !failure;
            },
            ok);
        if (!ok) {
            std::fprintf(stderr, "save failed: %s\n", std::to_string(int(failure->code)).c_str());
            status = 1;
        }
        const std::uint64_t expected = fs::file_size(archive::packPathFor(source)) - std::uint64_t(members) * 512;
        if (ok && fs::file_size(archive::packPathFor(target)) != expected) {
            std::fprintf(stderr, "the saved pack has the wrong size\n");
            status = 1;
        }
        std::printf("%-6d %10.3f %14.3f %10.3f\n", round, cpSeconds, cpSyncSeconds, saveSeconds);
    }
    if (status == 0) {
        std::printf("save / cp          = %.2f\n", saveSeconds / cpSeconds);
        std::printf("save / (cp+fsync)  = %.2f   (goal: within 1.3)\n", saveSeconds / cpSyncSeconds);
    }
    fs::remove_all(folder);
    return status;
}
