#pragma once
// What a power loss could leave of a folder: the changes the file layer makes to one
// folder are recorded (through the fault seam's recorder, fault_injection.h) and then
// replayed up to every crash point, with every outcome the model below allows there,
// each laid down as a fresh folder for a test to look at (or to run recovery on).
//
// The model of a file system, the cautious reading of what POSIX and Linux promise:
// - bytes written to a file (and truncations) since its last fsync may be lost, or
//   survive only in part: the first j of them in order, the last of those possibly cut
//   in half;
// - a create, rename or unlink in the folder survives for certain only once an fsync of
//   the folder followed it; before that it may or may not have survived, independently
//   of the folder's other unsynced changes, except that a change to a name needs every
//   earlier unsynced change to the same name (a rename of X cannot survive without the
//   create of X; a create of X after an unlink of X cannot survive without the unlink);
// - nothing after the crash point happened.
//
// Free of GoogleTest and Qt, so every test program can use it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/fault_injection.h"
#include "support/TempFolder.h"

namespace testsupport::crash {

// Records the changes made under `folder` (one folder, its files only: changes to
// other folders are ignored, except writes into files that live in it) from
// construction until stop() or destruction, starting from a snapshot of the folder's
// files. Files must be there at the start or come in through the file layer; one
// recording at a time per process (the seam has one recorder).
class Recording {
public:
    // A change to the folder, its paths resolved to names in the folder when it was made.
    struct Event {
        enum class Kind { Create, Rename, Unlink, Write, Truncate, FileSync, FolderSync };
        Kind kind;
        std::string name;          // Create, Rename (from), Unlink
        std::string newName;       // Rename (to)
        std::size_t object = 0;    // Create, Write, Truncate, FileSync: the file object
        std::uint64_t offset = 0;  // Write: where; Truncate: the new length
        std::string bytes;         // Write
        std::string shown;         // the change in words, for failure messages

        static Event of(Kind kind, std::string name = "", std::string newName = "") {
            Event event;
            event.kind = kind;
            event.name = std::move(name);
            event.newName = std::move(newName);
            return event;
        }
    };
    // What was recorded: the folder's names at the start, the file objects (one per
    // inode's life in the folder, with the bytes that count as synced when the recording
    // first met it) and the changes in the order they were made.
    struct Log {
        std::map<std::string, std::size_t> startNames;
        std::vector<std::string> startContents;  // per object
        // Per object: the last write time of a file that was in the folder at the start
        // (a file the save never wrote keeps it; evidence of a save may compare it).
        std::vector<std::optional<struct timespec>> startWriteTimes;
        std::vector<Event> events;
    };

    explicit Recording(std::string folder) : folder_(std::move(folder)) {
        struct stat info;
        if (::stat(folder_.c_str(), &info) != 0) throw std::runtime_error("no folder " + folder_);
        folderId_ = {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)};
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            if (!entry.is_regular_file() || entry.is_symlink()) continue;
            const std::string name = entry.path().filename().string();
            if (::lstat(entry.path().c_str(), &info) != 0) continue;
            log_.startNames[name] = newObject({std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)},
                                              readFile(entry.path().string()), name);
            log_.startWriteTimes.back() = info.st_mtim;
        }
        live_ = log_.startNames;
        platform::faults::recordChanges([this](const platform::faults::Change& change) { take(change); });
        recording_ = true;
    }
    ~Recording() { stop(); }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    void stop() {
        if (recording_) platform::faults::recordChanges({});
        recording_ = false;
    }
    const std::string& folder() const { return folder_; }
    // A copy of what was recorded until now.
    Log log() const {
        const std::lock_guard<std::mutex> hold(lock_);
        return log_;
    }

private:
    using FileId = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

    std::size_t newObject(FileId id, std::string start, const std::string& name) {
        log_.startContents.push_back(std::move(start));
        log_.startWriteTimes.emplace_back();
        names_.push_back(name);
        byFile_[id] = log_.startContents.size() - 1;
        return log_.startContents.size() - 1;
    }

    // The name of `path` in the recorded folder, or nothing when it lies elsewhere. The
    // folder holding it is compared by identity, so any spelling of the path will do.
    std::optional<std::string> nameInFolder(const std::string& path) const {
        const std::string::size_type slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const std::string parent =
            slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        struct stat info;
        if (name.empty() || ::stat(parent.c_str(), &info) != 0) return std::nullopt;
        if (FileId{std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)} != folderId_) return std::nullopt;
        return name;
    }

    const std::size_t* objectOf(const platform::faults::Change& change) const {
        const auto it = byFile_.find({change.device, change.file});
        return it == byFile_.end() ? nullptr : &it->second;
    }

    void push(Event event) { log_.events.push_back(std::move(event)); }

    // A file that appears in the folder by a rename the recording cannot follow (from
    // another folder, or from a name it never saw made): its bytes now count as synced.
    void appear(const std::string& path, const std::string& name, const std::string& shown) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0) return;
        Event event = Event::of(Event::Kind::Create, name);
        event.object = newObject({std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)}, readFile(path), name);
        event.shown = shown;
        live_[name] = event.object;
        push(std::move(event));
    }

    void take(const platform::faults::Change& change) {
        using Type = platform::faults::Change::Type;
        const std::lock_guard<std::mutex> hold(lock_);
        switch (change.type) {
        case Type::Create: {
            const std::optional<std::string> name = nameInFolder(change.path);
            if (!name) {
                // A new file elsewhere may reuse the inode of one that left the folder.
                byFile_.erase({change.device, change.file});
                return;
            }
            Event event = Event::of(Event::Kind::Create, *name);
            event.object = newObject({change.device, change.file}, "", *name);
            event.shown = "create " + *name;
            live_[*name] = event.object;
            push(std::move(event));
            return;
        }
        case Type::Write:
        case Type::Truncate: {
            const std::size_t* object = objectOf(change);
            if (!object) return;
            Event event = Event::of(change.type == Type::Write ? Event::Kind::Write : Event::Kind::Truncate);
            event.object = *object;
            event.offset = change.offset;
            event.bytes = change.bytes;
            event.shown = change.type == Type::Write
                              ? "write " + std::to_string(change.bytes.size()) + " bytes at " +
                                    std::to_string(change.offset) + " to " + names_[*object]
                              : "truncate " + names_[*object] + " to " + std::to_string(change.offset);
            push(std::move(event));
            return;
        }
        case Type::Sync: {
            if (change.folder) {
                if (FileId{change.device, change.file} != folderId_) return;
                Event event = Event::of(Event::Kind::FolderSync);
                event.shown = "fsync of the folder";
                push(std::move(event));
                return;
            }
            const std::size_t* object = objectOf(change);
            if (!object) return;
            Event event = Event::of(Event::Kind::FileSync);
            event.object = *object;
            event.shown = "fsync " + names_[*object];
            push(std::move(event));
            return;
        }
        case Type::Rename: {
            const std::optional<std::string> from = nameInFolder(change.path);
            const std::optional<std::string> to = nameInFolder(change.newPath);
            if (from && to && live_.count(*from)) {
                Event event = Event::of(Event::Kind::Rename, *from, *to);
                event.shown = "rename " + *from + " -> " + *to;
                const std::size_t object = live_[*from];
                live_.erase(*from);
                live_[*to] = object;
                names_[object] = *to;
                push(std::move(event));
            } else if (to) {
                appear(change.newPath, *to, "rename " + change.path + " into the folder as " + *to);
            } else if (from) {
                Event event = Event::of(Event::Kind::Unlink, *from);
                event.shown = "rename " + *from + " out of the folder";
                live_.erase(*from);
                push(std::move(event));
            }
            return;
        }
        case Type::Unlink: {
            const std::optional<std::string> name = nameInFolder(change.path);
            if (!name) return;
            Event event = Event::of(Event::Kind::Unlink, *name);
            event.shown = "unlink " + *name;
            live_.erase(*name);
            push(std::move(event));
            return;
        }
        }
    }

    std::string folder_;
    FileId folderId_;
    Log log_;
    std::map<std::string, std::size_t> live_;  // the folder's names as the program sees them
    std::vector<std::string> names_;           // per object: its latest name, for the messages
    std::map<FileId, std::size_t> byFile_;     // the latest object of each inode
    mutable std::mutex lock_;
    bool recording_ = false;
};

namespace detail {

using Event = Recording::Event;

inline void writeInto(std::string& content, std::uint64_t offset, const char* bytes, std::size_t count) {
    if (content.size() < offset + count) content.resize(offset + count, '\0');
    content.replace(offset, count, bytes, count);
}

inline void applyData(std::string& content, const Event& change) {
    if (change.kind == Event::Kind::Write)
        writeInto(content, change.offset, change.bytes.data(), change.bytes.size());
    else if (change.kind == Event::Kind::Truncate)
        content.resize(change.offset, '\0');
}

inline void applyName(std::map<std::string, std::size_t>& names, const Event& change) {
    if (change.kind == Event::Kind::Create) {
        names[change.name] = change.object;
    } else if (change.kind == Event::Kind::Rename) {
        const auto it = names.find(change.name);
        if (it == names.end()) return;
        const std::size_t object = it->second;
        names.erase(it);
        names[change.newName] = object;
    } else if (change.kind == Event::Kind::Unlink) {
        names.erase(change.name);
    }
}

// One possible content of a file at a crash point, and how it came about. The hash,
// taken once, lets states be told apart without going through their bytes again.
struct Variant {
    Variant(std::string bytes, std::string how)
        : content(std::move(bytes)), said(std::move(how)), hash(std::hash<std::string>()(content)) {}
    std::string content;
    std::string said;
    std::size_t hash;
};

// The contents a file may have: its synced bytes with the first j of its `pending`
// changes, for every j (a sample 0, 1, m/2, m-1, m when there are many), and with the
// j-th cut in half where it is a write.
inline std::vector<Variant> contentVariants(const std::string& synced, const std::vector<const Event*>& pending) {
    const std::size_t m = pending.size();
    std::vector<bool> wanted(m + 1, m <= 8);
    if (m > 8)
        for (const std::size_t j : {std::size_t(0), std::size_t(1), m / 2, m - 1, m}) wanted[j] = true;
    const auto phrase = [m](std::size_t j) {
        return std::to_string(j) + " of its " + std::to_string(m) + " unsynced change" + (m == 1 ? "" : "s");
    };
    std::vector<Variant> variants;
    std::string current = synced;
    variants.emplace_back(current, m == 0 ? "synced" : phrase(0));
    for (std::size_t j = 1; j <= m; ++j) {
        const Event& change = *pending[j - 1];
        if (wanted[j] && change.kind == Event::Kind::Write && change.bytes.size() >= 2) {
            std::string cut = current;
            const std::size_t half = change.bytes.size() / 2;
            writeInto(cut, change.offset, change.bytes.data(), half);
            variants.emplace_back(std::move(cut), phrase(j) + ", the last cut to " + std::to_string(half) + " of " +
                                                      std::to_string(change.bytes.size()) + " bytes");
        }
        applyData(current, change);
        if (wanted[j]) variants.emplace_back(current, phrase(j));
    }
    return variants;
}

// The folder changes an unsynced folder change needs: the earlier ones on one of its names.
inline bool shareAName(const Event& a, const Event& b) {
    const auto touches = [](const Event& change, const std::string& name) {
        return change.name == name || (change.kind == Event::Kind::Rename && change.newName == name);
    };
    return touches(b, a.name) || (a.kind == Event::Kind::Rename && touches(b, a.newName));
}

// The subsets of the unsynced folder changes that may have survived: every one that
// holds, with each change, the earlier changes it needs. Beyond 10 changes a sample:
// every prefix, and everything but one change and those that need it.
inline std::vector<std::vector<bool>> folderChoices(const std::vector<const Event*>& unsynced) {
    const std::size_t r = unsynced.size();
    std::vector<std::vector<std::size_t>> needs(r);
    for (std::size_t j = 0; j < r; ++j)
        for (std::size_t i = 0; i < j; ++i)
            if (shareAName(*unsynced[i], *unsynced[j])) needs[j].push_back(i);
    std::vector<std::vector<bool>> choices;
    if (r <= 10) {
        std::vector<bool> kept(r, false);
        std::function<void(std::size_t)> choose = [&](std::size_t j) {
            if (j == r) {
                choices.push_back(kept);
                return;
            }
            kept[j] = false;
            choose(j + 1);
            bool possible = true;
            for (const std::size_t i : needs[j]) possible = possible && kept[i];
            if (possible) {
                kept[j] = true;
                choose(j + 1);
                kept[j] = false;
            }
        };
        choose(0);
        return choices;
    }
    for (std::size_t n = 0; n <= r; ++n) {
        std::vector<bool> kept(r, false);
        for (std::size_t j = 0; j < n; ++j) kept[j] = true;
        choices.push_back(kept);
    }
    for (std::size_t lost = 0; lost < r; ++lost) {
        std::vector<bool> kept(r, true);
        kept[lost] = false;
        for (std::size_t j = lost + 1; j < r; ++j)
            for (const std::size_t i : needs[j]) kept[j] = kept[j] && kept[i];
        choices.push_back(kept);
    }
    return choices;
}

// Which variant each file takes: every combination while there are at most 256;
// beyond, each variant of each file with all the others at their synced bytes, and
// with all the others at everything written.
inline std::vector<std::vector<std::size_t>> variantPicks(const std::vector<std::size_t>& counts) {
    std::vector<std::vector<std::size_t>> picks;
    std::size_t product = 1;
    for (const std::size_t n : counts) product = product > 256 ? product : product * n;
    if (product <= 256) {
        std::vector<std::size_t> pick(counts.size(), 0);
        for (;;) {
            picks.push_back(pick);
            std::size_t i = 0;
            while (i < pick.size() && ++pick[i] == counts[i]) pick[i++] = 0;
            if (i == pick.size()) return picks;
        }
    }
    for (const bool allWritten : {false, true}) {
        std::vector<std::size_t> others(counts.size(), 0);
        if (allWritten)
            for (std::size_t i = 0; i < counts.size(); ++i) others[i] = counts[i] - 1;
        for (std::size_t i = 0; i < counts.size(); ++i) {
            for (std::size_t v = 0; v < counts[i]; ++v) {
                std::vector<std::size_t> pick = others;
                pick[i] = v;
                picks.push_back(pick);
            }
        }
    }
    return picks;
}

}  // namespace detail

// Every crash state the model allows at every crash point (0..n changes done), each
// laid down as a fresh folder holding just the folder's files in that state (name ->
// bytes), under a temporary folder of its own. `check(folder, what)` is called once per
// distinct state (states are told apart by their names and, per file, the length and a
// 64-bit hash of its bytes), at the first crash point that leads to it; `what` tells the crash
// point and the choices made, for a failure message. The folder is removed after the
// check, so the check may run any program code on it. Replays the changes recorded
// until the call. Returns how many states were checked.
using Check = std::function<void(const std::string& folder, const std::string& what)>;
inline std::size_t exploreCrashStates(const Recording& recording, const Check& check) {
    using detail::Event;
    const Recording::Log log = recording.log();
    const std::size_t n = log.events.size();
    const std::size_t objects = log.startContents.size();

    std::map<std::string, std::size_t> syncedNames = log.startNames;  // as of the last fsync of the folder
    std::vector<const Event*> unsyncedNames;
    std::vector<std::string> synced = log.startContents;  // per object: as of its last fsync
    std::vector<std::vector<const Event*>> pending(objects);
    std::vector<std::optional<std::vector<detail::Variant>>> variants(objects);

    // The states are laid down in memory where the system allows: the code a check runs
    // on each may sync its folder, and there are many.
    TempFolder root(memoryFolderBase());
    std::set<std::string> seen;
    std::size_t explored = 0;

    for (std::size_t done = 0; done <= n; ++done) {
        if (done > 0) {
            const Event& change = log.events[done - 1];
            switch (change.kind) {
            case Event::Kind::Create:
            case Event::Kind::Rename:
            case Event::Kind::Unlink:
                unsyncedNames.push_back(&change);
                break;
            case Event::Kind::FolderSync:
                for (const Event* earlier : unsyncedNames) detail::applyName(syncedNames, *earlier);
                unsyncedNames.clear();
                break;
            case Event::Kind::Write:
            case Event::Kind::Truncate:
                pending[change.object].push_back(&change);
                variants[change.object].reset();
                break;
            case Event::Kind::FileSync:
                for (const Event* earlier : pending[change.object]) detail::applyData(synced[change.object], *earlier);
                pending[change.object].clear();
                variants[change.object].reset();
                break;
            }
        }
        const std::string point = done == 0 ? "crash before the first of " + std::to_string(n) + " changes"
                                            : "crash after " + std::to_string(done) + " of " + std::to_string(n) +
                                                  " changes (the last: " + log.events[done - 1].shown + ")";

        for (const std::vector<bool>& kept : detail::folderChoices(unsyncedNames)) {
            std::map<std::string, std::size_t> names = syncedNames;
            std::string keptSaid, lostSaid;
            for (std::size_t i = 0; i < unsyncedNames.size(); ++i) {
                std::string& said = kept[i] ? keptSaid : lostSaid;
                said += (said.empty() ? "" : ", ") + unsyncedNames[i]->shown;
                if (kept[i]) detail::applyName(names, *unsyncedNames[i]);
            }
            std::string folderSaid;
            if (!unsyncedNames.empty())
                folderSaid = "; unsynced folder changes kept: [" + keptSaid + "], lost: [" + lostSaid + "]";

            std::vector<std::size_t> present;  // the objects with a name, each once
            for (const auto& [name, object] : names)
                if (std::find(present.begin(), present.end(), object) == present.end()) present.push_back(object);
            std::vector<std::size_t> counts;
            for (const std::size_t object : present) {
                if (!variants[object]) variants[object] = detail::contentVariants(synced[object], pending[object]);
                counts.push_back(variants[object]->size());
            }

            for (const std::vector<std::size_t>& pick : detail::variantPicks(counts)) {
                // name -> its bytes in this state
                std::vector<std::pair<const std::string*, const detail::Variant*>> files;
                std::string key;  // names, lengths and hashes of the bytes: the state for `seen`
                for (const auto& [name, object] : names) {
                    const auto at = std::find(present.begin(), present.end(), object) - present.begin();
                    const detail::Variant& variant = (*variants[object])[pick[std::size_t(at)]];
                    files.emplace_back(&name, &variant);
                    key += name + '\0' + std::to_string(variant.content.size()) + '\0' +
                           std::to_string(variant.hash) + '\0';
                }
                if (!seen.insert(key).second) continue;

                std::string filesSaid;
                for (const auto& [name, variant] : files)
                    if (!pending[names.at(*name)].empty()) filesSaid += "; " + *name + ": " + variant->said;
                const std::string folder = root.path() + "/state-" + std::to_string(explored);
                std::filesystem::create_directory(folder);
                for (const auto& [name, variant] : files) {
                    const std::string file = folder + "/" + *name;
                    writeFile(file, variant->content);
                    // A file of the start that holds its bytes of then was not written:
                    // it keeps its write time, as on the disk.
                    const std::size_t object = names.at(*name);
                    if (log.startWriteTimes[object] && variant->content == log.startContents[object]) {
                        const struct timespec times[2] = {{0, UTIME_OMIT}, *log.startWriteTimes[object]};
                        ::utimensat(AT_FDCWD, file.c_str(), times, 0);
                    }
                }
                ++explored;
                check(folder, point + folderSaid + filesSaid);
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
        }
    }
    return explored;
}

}  // namespace testsupport::crash
