/*
 * Stages files for one archive and saves them together with its table. Either open() or startNew()
 * has to come first, since addFile() and save() both dereference the table those create. addFile()
 * copies its source into a staged file and records that path in the table only once the copy is
 * complete, and save() then hands over the table, the target and the source path.
 */
#include "tool/archive_edit.h"

#include <utility>

#include "archive/archive_save.h"
#include "archive/span_copy.h"
#include "archive/table_file.h"
#include "platform/locked_file.h"

namespace tool {
namespace {

archive::Failure addFailure(archive::ErrorCode code) { return {code, archive::Operation::AddFile}; }

}  // namespace

ArchiveEdit::ArchiveEdit(std::string tablePath, const std::string& programFolder, const ToolSettings& settings)
    : target_(std::move(tablePath)),
      settings_(settings),
      allocator_(archive::stagingFolderFor(programFolder)) {}

// Staged files are found through the paths the table still holds; without a table nothing was
// staged.
ArchiveEdit::~ArchiveEdit() {
    if (!table_) return;
    const int count = int(table_->entryCount());
    for (int i = 0; i < count; ++i)
        if (!table_->stagedPath(i).empty()) platform::removeFile(table_->stagedPath(i));
}

archive::MaybeFailure ArchiveEdit::open() {
    archive::LoadResult loaded = archive::loadTableFile(target_);
    if (loaded.failure) return loaded.failure;
    table_ = std::make_unique<archive::TableImage>(std::move(loaded.table));
    source_ = target_;
    return std::nullopt;
}

void ArchiveEdit::startNew() {
    table_ = std::make_unique<archive::TableImage>(archive::TableImage::newEmpty());
    source_.clear();
}

void ArchiveEdit::discardStaged(const std::string& path) {
    platform::removeFile(path);
    allocator_.released(path);
}

archive::MaybeFailure ArchiveEdit::addFile(const std::string& path, const std::string& name, bool replace,
                                           Added& added) {
    const int existing = table_->findByName(name);
    if (existing >= 0 && !replace) {
        added = Added::Kept;
        return std::nullopt;
    }

    platform::LockedFile source = platform::LockedFile::openForReading(path);
    if (!source) return addFailure(archive::ErrorCode::ContentOpen);
    const long long size = source.size();
    if (size < 0) return addFailure(archive::ErrorCode::ContentRead);
    // The size is known not to be negative here, so the cast cannot turn an error into a huge
    // length. A file of exactly kMaxMemberSize is refused too.
    if (std::uint64_t(size) >= archive::kMaxMemberSize) return addFailure(archive::ErrorCode::FileTooLarge);

    archive::StagedFile staged;
    if (archive::MaybeFailure failure = allocator_.create(staged)) return failure;
    archive::MaybeFailure failure = archive::copySpan("", 0, staged.file, &source, std::uint64_t(size));
    // close() runs whether or not the copy failed; its own failure counts only when there is no
    // earlier one, so the first cause is reported.
    if (!staged.file.close() && !failure) failure = archive::Failure{archive::ErrorCode::ImageWrite, archive::Operation::SaveFile};
    if (failure) {
        discardStaged(staged.path);
        return failure;
    }

    int index = existing;
    if (index >= 0) {
        // The member keeps its name and place; an earlier staging of it in this run
        // is superseded.
        if (!table_->stagedPath(index).empty()) discardStaged(table_->stagedPath(index));
        added = Added::Replaced;
    } else {
        // Room is made before the append, so running out of memory leaves no half-filled record.
        if (!table_->grow()) {
            discardStaged(staged.path);
            return addFailure(archive::ErrorCode::OutOfMemory);
        }
        index = table_->append(name);
        added = Added::New;
    }
    table_->setStoredLength(index, std::uint32_t(size));
    table_->setPackOffset(index, 0);
    table_->setStagedPath(index, staged.path);
    return std::nullopt;
}

archive::MaybeFailure ArchiveEdit::save() {
    // Sorting can move records, so an index taken before this call may name another member
    // afterwards.
    table_->sortAndReindex();
    archive::SaveOptions options;
    options.recompress = settings_.recompress;
    options.minOffset = table_->minPackOffset();
    return archive::saveArchive(*table_, target_, source_, options);
}

}  // namespace tool
