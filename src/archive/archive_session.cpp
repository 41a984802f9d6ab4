#include "archive/archive_session.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "archive/archive_save.h"
#include "archive/pair_files.h"
#include "archive/span_copy.h"
#include "archive/table_file.h"
#include "platform/cp932.h"
#include "platform/file_copy.h"
#include "platform/file_status.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace archive {
namespace {

Failure addFailure(ErrorCode code) { return Failure{code, Operation::AddFile}; }
Failure saveFailure(ErrorCode code) { return Failure{code, Operation::SaveFile}; }

// Loads a table and the identities of its pair. The pair must be the same before and
// after the table is read: a pair replaced meanwhile (a table, or a pack, renamed into
// place by another program) is read again, so the identities are always those of the
// table loaded and the pack it describes.
struct Loaded {
    LoadResult result;
    platform::FileIdentity table;
    platform::FileIdentity pack;
};

Loaded loadWithIdentity(const std::string& path, Codec& codec) {
    Loaded loaded;
    // A stopped save settled by the first look changes the pair, so the table is read
    // once more; what was settled is still to be told.
    Recovery settled = Recovery::Nothing;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const platform::FileIdentity tableBefore = platform::identityOf(path);
        const platform::FileIdentity packBefore = platform::identityOf(packPathFor(path));
        loaded.result = loadTableFile(path, codec);
        if (settled == Recovery::Nothing) settled = loaded.result.settled;
        loaded.table = platform::identityOf(path);
        loaded.pack = platform::identityOf(packPathFor(path));
        if (loaded.result.failure || (tableBefore == loaded.table && packBefore == loaded.pack)) break;
    }
    loaded.result.settled = settled;
    return loaded;
}

// One queue of records per name, in table order: the n-th use of a name takes its
// n-th record. Filled in one pass over the table, so many names cost one walk.
class RecordsByName {
public:
    // `names` must outlive the index: its keys are views of them.
    RecordsByName(const TableImage& table, const std::vector<std::string>& names) {
        queues_.reserve(names.size());
        for (const std::string& name : names) queues_.emplace(name, Queue());
        const int count = int(table.entryCount());
        for (int index = 0; index < count; ++index) {
            const auto found = queues_.find(table.nameView(index));
            if (found != queues_.end()) found->second.records.push_back(index);
        }
    }
    // The next record of `name`, or -1 when its records are used up.
    int take(const std::string& name) {
        const auto found = queues_.find(name);
        if (found == queues_.end()) return -1;
        Queue& queue = found->second;
        return queue.next < queue.records.size() ? queue.records[queue.next++] : -1;
    }

private:
    struct Queue {
        std::vector<int> records;
        std::size_t next = 0;
    };
    std::unordered_map<std::string_view, Queue> queues_;
};

}  // namespace

ArchiveSession::ArchiveSession(Workspace& workspace) : workspace_(workspace) {}

ArchiveSession::~ArchiveSession() { discard(); }

// ---- The open archive --------------------------------------------------------------

const TableImage& ArchiveSession::table() {
    settle();
    return *table_;
}

std::uint64_t ArchiveSession::memberCount() const { return table_ ? table_->entryCount() : 0; }

std::uint32_t ArchiveSession::leadingSpan() const {
    if (!table_ || table_->entryCount() == 0) return 0;
    return std::min(spanLimit_, table_->minPackOffset());
}

void ArchiveSession::settle() {
    if (!sortPending_ || !table_) return;
    try {
        table_->sortAndReindex();
        sortPending_ = false;
    } catch (const std::bad_alloc&) {
        // The sort could not get its working memory; it is tried again at the next
        // read. The table's records and counts are whole either way.
    }
    forgetIndex();
}

void ArchiveSession::forgetIndex() {
    index_.clear();
    indexValid_ = false;
}

int ArchiveSession::findMember(const std::string& name) {
    if (!indexValid_) {
        try {
            index_.clear();
            const int count = int(table_->entryCount());
            index_.reserve(std::size_t(count) + 64);
            // find-by-name gives the first record of a name; emplace keeps the first.
            for (int i = 0; i < count; ++i) index_.emplace(table_->name(i), i);
            indexValid_ = true;
        } catch (const std::bad_alloc&) {
            forgetIndex();
            return table_->findByName(name);
        }
    }
    const auto found = index_.find(name);
    return found == index_.end() ? -1 : found->second;
}

bool ArchiveSession::isSourceTable(const std::string& path) const { return namesTable(path, sourcePath_); }

std::string ArchiveSession::tableToSave(const std::string& named, const std::string& asOpened) const {
    if (isSourceTable(asOpened)) return asOpened;
    const std::string found = platform::resolveCaseInsensitive(named);
    return isSourceTable(found) ? found : named;
}

SaveTarget ArchiveSession::saveTargetFor(const std::string& path) const {
    return archive::saveTargetFor(path, sourcePath_, sourcePack_);
}

std::vector<std::string> ArchiveSession::filesReplacedBy(const std::string& path) const {
    const SaveTarget target = saveTargetFor(path);
    if (target.refusal) return {};
    return {target.table, target.pack};
}

// ---- Opening and closing -----------------------------------------------------------

void ArchiveSession::becomeOpen(std::unique_ptr<TableImage> table, const std::string& tablePath,
                                const std::string& sourcePath) {
    discard();
    table_ = std::move(table);
    tablePath_ = tablePath;
    sourcePath_ = sourcePath;
    sourcePack_ = sourcePath.empty() ? std::string() : packPathFor(sourcePath);
    spanLimit_ = table_->minPackOffset();
    removedPackedMembers_ = false;
    modified_ = false;
}

MaybeFailure ArchiveSession::open(const std::string& path) {
    Loaded loaded = loadWithIdentity(path, workspace_.codec());
    if (loaded.result.failure) return loaded.result.failure;
    std::unique_ptr<TableImage> table;
    try {
        table = std::make_unique<TableImage>(std::move(loaded.result.table));
    } catch (const std::bad_alloc&) {
        return Failure{ErrorCode::OutOfMemory, Operation::OpenFile};
    }
    becomeOpen(std::move(table), path, path);
    settledOnOpen_ = loaded.result.settled;
    sourceTableIdentity_ = loaded.table;
    sourcePackIdentity_ = loaded.pack;
    return std::nullopt;
}

MaybeFailure ArchiveSession::startNew() {
    discard();
    try {
        becomeOpen(std::make_unique<TableImage>(TableImage::newEmpty()), std::string(), std::string());
    } catch (const std::bad_alloc&) {
        discard();
        return Failure{ErrorCode::OutOfMemory, Operation::CreateFile};
    }
    return std::nullopt;
}

void ArchiveSession::discard() {
    if (table_) {
        // Only the staged copies belong to the archive in memory; the pair on disk is
        // never touched here.
        const int count = int(table_->entryCount());
        for (int i = 0; i < count; ++i)
            if (!table_->stagedPath(i).empty()) platform::removeFile(table_->stagedPath(i));
    }
    table_.reset();
    tablePath_.clear();
    sourcePath_.clear();
    sourcePack_.clear();
    sourceTableIdentity_ = {};
    sourcePackIdentity_ = {};
    spanLimit_ = 0;
    removedPackedMembers_ = false;
    modified_ = false;
    ownSaveWaiting_ = false;
    settledOnOpen_ = Recovery::Nothing;
    allocator_.reset();
    forgetIndex();
    sortPending_ = false;
}

// ---- Adding files ------------------------------------------------------------------

StagedFileAllocator& ArchiveSession::allocator() {
    if (!allocator_) allocator_.emplace(workspace_.prepareStaging());
    return *allocator_;
}

void ArchiveSession::removeStagedFile(const std::string& path) {
    platform::removeFile(path);
    if (allocator_) allocator_->released(path);
}

MaybeFailure ArchiveSession::stageFile(const std::string& path, const ReplaceQuestion& mayReplace,
                                       StagedMember& staged,
                                       const std::function<bool(std::uint64_t copied, std::uint64_t size)>& watch) {
    staged = StagedMember();
    StageOutcome& outcome = staged.outcome;
    if (!table_) return addFailure(ErrorCode::OutOfMemory);

    // The name first: a file that cannot become a listed member is refused before
    // anything is asked or created.
    std::string name;
    std::string uncut;
    if (MaybeFailure failure = memberNameForPath(path, name, &uncut)) return failure;
    staged.name = name;

    int index = findMember(name);
    if (index >= 0 && mayReplace && !mayReplace(uncut)) return std::nullopt;

    // The file as it is now, after any question: its size is taken from the open file,
    // and exactly that file is copied.
    platform::LockedFile source = platform::LockedFile::openForReading(path);
    // A FIFO or a device has no bytes to keep: refused by name (the open never waits on
    // one).
    if (!source && source.openError() == platform::kNotRegularFile)
        return withCause(addFailure(ErrorCode::NotRegularFile), path, source.openError());
    if (!source) return withCause(saveFailure(ErrorCode::ContentOpen), path, source.openError());
    const long long size = source.size();
    if (size < 0) return withCause(saveFailure(ErrorCode::ContentRead), path, source.lastError());
    // Lengths in the table are 32 bits.
    if (std::uint64_t(size) >= kMaxMemberSize) return withCause(addFailure(ErrorCode::FileTooLarge), path, 0);

    StagedFile stagedFile;
    if (MaybeFailure failure = allocator().create(stagedFile)) return failure;
    auto discardStaged = [&] {
        stagedFile.file.close();
        removeStagedFile(stagedFile.path);
    };
    CopyWatch copyWatch;
    if (watch) copyWatch = [&watch, size](std::uint64_t copied) { return watch(copied, std::uint64_t(size)); };
    MaybeFailure copyFailure = copySpan("", 0, stagedFile.file, &source, std::uint64_t(size), copyWatch);
    // A file written to while it was copied would be staged cut short or mixed: refused.
    if (!copyFailure && source.size() != size)
        copyFailure = withCause(saveFailure(ErrorCode::ContentRead), path, 0);
    if (!copyFailure && !stagedFile.file.close())
        copyFailure = withCause(saveFailure(ErrorCode::ImageWrite), stagedFile.path, stagedFile.file.lastError());
    source.close();
    if (copyFailure) {
        discardStaged();
        return copyFailure;
    }

    // Everything that needs memory comes before the table is touched, so a failure
    // leaves the member (and its earlier staged file) as it was.
    const bool replacing = index >= 0;
    const int slot = replacing ? index : int(table_->entryCount());
    std::string stagedPath;
    std::string earlierStaged;
    try {
        stagedPath = stagedFile.path;
        earlierStaged = table_->stagedPath(slot);
        table_->setStagedPath(slot, earlierStaged);  // makes room for the slot's path
        if (!replacing && indexValid_) index_.reserve(index_.size() + 1);
    } catch (const std::bad_alloc&) {
        discardStaged();
        return addFailure(ErrorCode::OutOfMemory);
    }

    if (replacing) {
        // The member keeps its name and its place; its earlier staged file goes.
        if (!earlierStaged.empty()) removeStagedFile(earlierStaged);
    } else {
        if (!table_->grow()) {
            discardStaged();
            return addFailure(ErrorCode::OutOfMemory);
        }
        index = table_->append(name);
        if (indexValid_) index_.emplace(name, index);
    }
    table_->setStoredLength(index, std::uint32_t(size));
    table_->setPackOffset(index, 0);
    table_->setStagedPath(index, std::move(stagedPath));
    sortPending_ = true;
    modified_ = true;
    outcome = replacing ? StageOutcome::Replaced : StageOutcome::Added;
    staged.record = index;
    return std::nullopt;
}

MaybeFailure ArchiveSession::addFiles(const std::vector<std::string>& paths, const AddEvents& events,
                                      AddReport& report) {
    const ReplaceQuestion mayReplace =
        events.mayReplace ? events.mayReplace : ReplaceQuestion([](const std::string&) { return true; });
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        if (events.beforeEach && !events.beforeEach(i, path)) {
            report.stopped = true;
            return std::nullopt;
        }
        if (isArchiveFile(path)) {
            report.notAdded.push_back({path, true, std::string()});
            continue;
        }
        StagedMember staged;
        if (MaybeFailure failure = stageFile(path, mayReplace, staged, events.whileCopying)) {
            // Stopped during its copy: the file is not a member, and nothing went wrong.
            if (failure->code == ErrorCode::Cancelled) {
                report.stopped = true;
                return std::nullopt;
            }
            report.failedPath = path;
            return failure;
        }
        ++report.handled;
        if (staged.outcome == StageOutcome::Declined) report.notAdded.push_back({path, false, staged.name});
        else report.added.add(staged.name);
        if (events.afterEach) events.afterEach();
    }
    return std::nullopt;
}

void ArchiveSession::finishAdding() {
    settle();
    allocator_.reset();
}

// ---- Deleting and renaming ---------------------------------------------------------

std::uint32_t ArchiveSession::removeMembers(const std::vector<std::string>& names) {
    if (!table_) return 0;
    settle();
    RecordsByName records(*table_, names);
    std::uint32_t removed = 0;
    for (const std::string& name : names) {
        const int index = records.take(name);
        if (index < 0) continue;
        const std::string& staged = table_->stagedPath(index);
        if (staged.empty()) {
            removedPackedMembers_ = true;
        } else {
            removeStagedFile(staged);
            table_->setStagedPath(index, std::string());
        }
        table_->markDeleted(index);
        ++removed;
    }
    if (removed == 0) return 0;
    modified_ = true;
    // Removed records have empty names: the sort puts them last and out of the count.
    table_->sortAndReindex();
    table_->releaseRemoved(removed);
    forgetIndex();
    return removed;
}

void ArchiveSession::renameMembers(const std::vector<Rename>& renames) {
    if (!table_) return;
    settle();
    std::vector<std::string> oldNames;
    for (const Rename& rename : renames)
        if (!rename.newName.empty()) oldNames.push_back(rename.oldName);
    // The records not renamed yet still bear the names they had, so the queues filled
    // before the walk give them in order.
    RecordsByName records(*table_, oldNames);
    for (const Rename& rename : renames) {
        if (rename.newName.empty()) continue;
        const int index = records.take(rename.oldName);
        if (index < 0) continue;
        if (table_->name(index) != rename.newName) modified_ = true;
        table_->setName(index, rename.newName);
    }
    table_->sortAndReindex();
    forgetIndex();
}

// ---- Saving ------------------------------------------------------------------------

void ArchiveSession::takeIdentity() {
    sourceTableIdentity_ = platform::identityOf(sourcePath_);
    sourcePackIdentity_ = platform::identityOf(sourcePack_);
}

MaybeFailure ArchiveSession::checkSourceUnchanged() const {
    if (sourcePath_.empty()) return std::nullopt;
    const struct {
        const std::string& path;
        const platform::FileIdentity& loaded;
    } files[] = {{sourcePath_, sourceTableIdentity_}, {sourcePack_, sourcePackIdentity_}};
    for (const auto& file : files) {
        const platform::FileIdentity now = platform::identityOf(file.path);
        if (now == file.loaded) continue;
        // Gone (moved, deleted, its folder with it): no other program's archive stands
        // there that opening again would read, and the members are nowhere to be read.
        if (file.loaded.exists && !now.exists) return withCause(saveFailure(ErrorCode::SourceMissing), file.path, ENOENT);
        return withCause(saveFailure(ErrorCode::SourceChanged), file.path, 0);
    }
    return std::nullopt;
}

MaybeFailure ArchiveSession::save(bool recompress, const SaveProgress& progress) {
    if (!table_ || tablePath_.empty()) return saveFailure(ErrorCode::TableCreate);
    settle();
    // Our own last save left its table waiting beside the pack it wrote: it goes in
    // place first, and the pair is then ours as this session knows it.
    if (ownSaveWaiting_ && recoverInterruptedSave(sourcePath_) == Recovery::Completed)
        sourceTableIdentity_ = platform::identityOf(sourcePath_);
    ownSaveWaiting_ = false;
    // The pair the members come from, gone since it was loaded, is told before anything
    // about the files the save would write (in a deleted folder too).
    if (MaybeFailure missing = checkSourceUnchanged(); missing && missing->code == ErrorCode::SourceMissing)
        return missing;
    const SaveTarget target = saveTargetFor(tablePath_);
    if (target.refusal) return target.refusal;
    // A save of the source's own pair reads it by the names it writes, so that the
    // pack is kept when its members still lie in it as the table says.
    const std::string source = target.ofSource ? target.table : sourcePath_;
    const std::uint32_t span = leadingSpan();
    SaveOptions options;
    options.recompress = recompress;
    options.minOffset = span;
    options.sourcePack = target.ofSource ? target.pack : sourcePack_;
    options.rebuildPack = removedPackedMembers_;
    options.afterEachMember = progress.afterEachMember;
    options.whileCopying = progress.whileCopying;
    options.afterEachStagedRemoved = progress.afterEachStagedRemoved;
    // The source pair is checked before anything is written, and again once the new
    // files are complete, right before the first rename: another program may have
    // written to it while its members were copied.
    options.beforeWriting = [this] { return checkSourceUnchanged(); };
    options.beforeCommit = [this] { return checkSourceUnchanged(); };
    MaybeFailure failure = saveArchive(workspace_.codec(), *table_, target.table, source, options);
    if (failure) {
        // The pack of the source is ours now, though its table waits for the next load:
        // a later save here must not take it for another program's.
        if (failure->code == ErrorCode::TableReplacedLater && target.ofSource) {
            sourcePackIdentity_ = platform::identityOf(sourcePack_);
            ownSaveWaiting_ = true;
        }
        return failure;
    }
    // The archive is named as it is saved: the source's own name when the name given
    // was another name of its table.
    tablePath_ = target.name;
    sourcePath_ = target.name;
    sourcePack_ = target.packName;
    spanLimit_ = span;
    removedPackedMembers_ = false;
    modified_ = false;
    takeIdentity();
    return std::nullopt;
}

// ---- Reading -----------------------------------------------------------------------

std::string ArchiveSession::listLines(const std::string& tableFile) {
    std::string lines;
    if (!table_) return lines;
    const std::string tableName = platform::fileNamePart(tableFile);
    const std::string tableField = platform::utf8ToCp932(tableName).value_or(tableName);
    settle();
    std::uint32_t running = leadingSpan();
    const int count = int(table_->entryCount());
    for (int i = 0; i < count; ++i) {
        const std::uint32_t length = table_->storedLength(i);
        lines += table_->name(i);
        lines += ',';
        lines += std::to_string(std::int32_t(running));
        lines += ',';
        lines += std::to_string(std::int32_t(length));
        lines += ',';
        lines += tableField;
        lines += "\r\n";
        running += length;
    }
    return lines;
}

MaybeFailure ArchiveSession::checkListTarget(const std::string& path) const {
    // The open archive's files: its table and pack as named and as found on disk, and
    // the pair its unsaved members are read from (a link or another spelling of one of
    // them is the same file).
    const auto sameEntry = [&path](const std::string& other) {
        return !other.empty() && platform::sameEntry(path, other);
    };
    for (const std::string* table : {&tablePath_, &sourcePath_}) {
        if (table->empty()) continue;
        if (sameEntry(*table) || sameEntry(packPathFor(*table)) || sameEntry(packNameFor(*table)))
            return withCause(Failure{ErrorCode::ListOverOpenArchive, Operation::SaveFile}, path, 0);
    }
    if (sameEntry(sourcePack_)) return withCause(Failure{ErrorCode::ListOverOpenArchive, Operation::SaveFile}, path, 0);

    // Any other archive: a table with its pack beside it, or a pack with its table,
    // the sibling in any letter case (archives copied from Windows): any file that may
    // be the sibling refuses the list, where reading would take one only.
    const std::string extension = platform::asciiLower(platform::extensionOf(path));
    const char* sibling = extension == ".tbl" ? ".pp" : extension == ".pp" ? ".tbl" : nullptr;
    if (!sibling) return std::nullopt;
    const std::string siblingPath = platform::changeExtension(path, sibling);
    bool siblingFound = platform::fileExists(siblingPath);
    for (const std::string& variant : platform::caseVariantsOf(siblingPath))
        siblingFound = siblingFound || platform::fileExists(variant);
    if (siblingFound) return withCause(Failure{ErrorCode::ListOverArchive, Operation::SaveFile}, path, 0);
    return std::nullopt;
}

MemberExtractor ArchiveSession::extractor() {
    settle();
    return MemberExtractor(*table_, sourcePath_, sourcePack_, sourcePackIdentity_);
}

ExtractReport ArchiveSession::extractMembers(const std::vector<int>& records, const std::string& folder,
                                             const ExtractEvents& events) {
    MemberExtractor reader = extractor();
    return archive::extractMembers(reader, *table_, records, folder, events);
}

MemberLocation ArchiveSession::memberLocation(int index) {
    MemberLocation where;
    if (!table_) return where;
    settle();
    if (index < 0 || std::uint64_t(index) >= table_->entryCount()) return where;
    where.length = table_->storedLength(index);
    const std::string& staged = table_->stagedPath(index);
    if (!staged.empty()) {
        where.path = staged;
        where.staged = true;
    } else {
        where.path = sourcePack_;
        where.offset = table_->packOffset(index);
        where.packIdentity = sourcePackIdentity_;
    }
    return where;
}

}  // namespace archive
