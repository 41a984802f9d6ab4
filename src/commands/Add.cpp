// Adding files: the member-name rule, staging one file (StageFile), the add
// operation that walks a list of files, and the Add command.

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "app/DialogSeam.h"
#include "app/MainForm.h"
#include "app/WaitCursor.h"
#include "archive/failure.h"
#include "archive/span_copy.h"
#include "archive/staging.h"
#include "archive/table.h"
#include "commands/AddAskForm.h"
#include "commands/AddOperation.h"
#include "commands/CommandProgress.h"
#include "platform/cp932.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace {

// An add shows its progress (with Cancel) once it has run this long.
constexpr int kAddProgressDelayMs = 1000;

// Table and pack files are never added as members.
bool isArchiveFile(const std::string& path) {
    const std::string extension = platform::asciiLower(platform::extensionOf(path));
    return extension == ".tbl" || extension == ".pp";
}

void addError(TMainForm& form, archive::ErrorCode code) {
    form.errorBox(QString::fromStdString(archive::textFor(code)),
                  QString::fromStdString(archive::titleFor(archive::Operation::AddFile)));
}

}  // namespace

// ---- AddOperation -----------------------------------------------------------------

AddOperation::AddOperation(TMainForm& form)
    : form_(form), allocator_(archive::stagingFolderFor(form.FExeFolder)) {
    form_.FAnswerForAll = false;
    form_.FReplaceAnswer = form_.FReplaceOnAdd;
    // An operation inside another one (not reached through the commands, which refuse
    // to run while the window is busy) must not see the outer one's pending state.
    outer_ = current(form_);
    if (outer_) outer_->settleTable();
    form_.FAddOperation = this;
}

AddOperation::~AddOperation() {
    try {
        settleTable();
    } catch (const std::bad_alloc&) {
        // The sort could not get its working memory; the next sort (any later add,
        // delete or save) orders the table.
    }
    form_.FAddOperation = outer_;
}

bool AddOperation::eventsDue() {
    constexpr qint64 kEventInterval = 10;  // milliseconds
    if (sinceEvents_.isValid() && sinceEvents_.elapsed() < kEventInterval) return false;
    sinceEvents_.start();
    return true;
}

AddOperation* AddOperation::current(const TMainForm& form) { return form.FAddOperation; }

bool AddOperation::addFiles(const std::vector<std::string>& paths) {
    // Nobody can press Cancel without a display, so no dialog is made there.
    std::optional<CommandProgress> progress;
    if (form_.seam().interactive())
        progress.emplace(&form_, QString::fromStdString(archive::titleFor(archive::Operation::AddFile)),
                         int(paths.size()), kAddProgressDelayMs);
    progress_ = progress ? &*progress : nullptr;
    struct Detach {
        CommandProgress*& progress;
        ~Detach() { progress = nullptr; }
    } detach{progress_};

    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        // Cancel stops the walk as a failure does: the files staged so far stay.
        if (progress && !progress->step(int(i), QString::fromStdString(platform::fileNamePart(path)))) return false;
        if (isArchiveFile(path)) continue;
        bool added = false;
        if (!form_.StageFile(path, added)) return false;
        ++handled_;
        if (added) {
            const std::string name = TMainForm::MemberNameFor(path);
            added_.emplace(QString::fromStdString(platform::cp932ToUtf8(name)), name);
        }
    }
    return true;
}

std::vector<std::string> AddOperation::addedNames() const {
    std::vector<std::string> names;
    names.reserve(added_.size());
    for (const auto& entry : added_) names.push_back(entry.second);
    return names;
}

void AddOperation::finish() {
    settleTable();
    if (handled_ > 0) form_.FinishAdd(addedNames());
}

void AddOperation::settleTable() {
    if (sortPending_ && form_.FTable) {
        form_.FTable->sortAndReindex();
        indexBuilt_ = false;
        index_.clear();
    }
    sortPending_ = false;
}

void AddOperation::buildIndex() {
    index_.clear();
    indexBuilt_ = false;
    const archive::TableImage& table = *form_.FTable;
    const int count = int(table.entryCount());
    index_.reserve(std::size_t(count) + 64);
    // find-by-name gives the first record of a name; emplace keeps the first.
    for (int i = 0; i < count; ++i) index_.emplace(table.name(i), i);
    indexedTable_ = &table;
    indexBuilt_ = true;
}

int AddOperation::findMember(const std::string& name) {
    if (!form_.FTable) return -1;
    if (!indexBuilt_ || indexedTable_ != form_.FTable.get()) {
        try {
            buildIndex();
        } catch (const std::bad_alloc&) {
            index_.clear();
            indexBuilt_ = false;
            return form_.FTable->findByName(name);
        }
    }
    const auto found = index_.find(name);
    return found == index_.end() ? -1 : found->second;
}

void AddOperation::memberAppended(const std::string& name, int index) {
    if (!indexBuilt_) return;
    try {
        index_.emplace(name, index);
    } catch (const std::bad_alloc&) {
        // An index without the new name would let it be added twice: start afresh.
        index_.clear();
        indexBuilt_ = false;
    }
}

// ---- The member-name rule and StageFile ------------------------------------------

std::string TMainForm::MemberNameFor(const std::string& path, std::string* uncut) {
    const std::optional<std::string> fileName = platform::utf8ToCp932(platform::fileNamePart(path));
    const std::string whole = fileName ? archive::memberNameFromFileName(*fileName) : std::string();
    if (uncut) *uncut = whole;
    return archive::cutMemberName(whole);
}

bool TMainForm::StageFile(const std::string& path, bool& added) {
    added = false;
    AddOperation* operation = AddOperation::current(*this);

    // The name first: a file that cannot become a listed member is refused before
    // anything is asked or created.
    if (!platform::utf8ToCp932(platform::fileNamePart(path))) {
        addError(*this, archive::ErrorCode::NameNotShiftJis);
        return false;
    }
    std::string uncut;
    const std::string name = MemberNameFor(path, &uncut);
    if (name.empty()) {
        addError(*this, archive::ErrorCode::EmptyMemberName);
        return false;
    }
    // The size from the directory entry, taken once: exactly this many bytes are
    // staged even when the file grows meanwhile. Lengths in the table are 32 bits.
    const std::uint64_t size = platform::fileSize(path);
    if (size >= archive::kMaxMemberSize) {
        addError(*this, archive::ErrorCode::FileTooLarge);
        return false;
    }

    int index = operation ? operation->findMember(name) : FTable->findByName(name);
    if (index >= 0) {
        bool replace = FReplaceAnswer;
        if (FConfirmOnAdd && !FAnswerForAll && seam().interactive()) {
            FAskName = uncut;
            int result = TAddAskForm::Skip1Result;
            {
                const CommandProgress::Pause waiting(operation ? operation->progress() : nullptr);
                std::unique_ptr<TAddAskForm> question(new TAddAskForm(*this));
                result = question->exec();
            }
            switch (result) {
            case TAddAskForm::Go1Result:
                replace = true;
                break;
            case TAddAskForm::Go2Result:
                FConfirmOnAdd = FShowAskDialog;
                if (!FConfirmOnAdd) FReplaceOnAdd = true;
                FAnswerForAll = true;
                FReplaceAnswer = true;
                replace = true;
                break;
            case TAddAskForm::Skip2Result:
                FConfirmOnAdd = FShowAskDialog;
                if (!FConfirmOnAdd) FReplaceOnAdd = false;
                FAnswerForAll = true;
                FReplaceAnswer = false;
                replace = false;
                break;
            default:  // Skip1, or the window closed
                replace = false;
                break;
            }
        }
        if (!replace) return true;
    }

    // One allocator per operation remembers how far the probing got; a lone staging
    // probes from 0.
    std::unique_ptr<archive::StagedFileAllocator> ownAllocator;
    if (!operation)
        ownAllocator = std::make_unique<archive::StagedFileAllocator>(archive::stagingFolderFor(FExeFolder));
    archive::StagedFileAllocator& allocator = operation ? operation->allocator() : *ownAllocator;

    archive::StagedFile staged;
    if (allocator.create(staged)) {
        addError(*this, archive::ErrorCode::StagedCreate);
        return false;
    }
    auto discardStaged = [&] {
        staged.file.close();
        platform::removeFile(staged.path);
        allocator.released(staged.path);
    };

    archive::MaybeFailure copyFailure = archive::copySpan(path, 0, staged.file, nullptr, size);
    if (!copyFailure && !staged.file.close())
        copyFailure = archive::Failure{archive::ErrorCode::ImageWrite, archive::Operation::SaveFile};
    if (copyFailure) {
        discardStaged();
        showFailure(*copyFailure);
        addError(*this, archive::ErrorCode::StagedCreate);
        return false;
    }

    // Everything that needs memory comes before the table is touched, so a failure
    // leaves the member (and its earlier staged file) as it was.
    const bool replacing = index >= 0;
    const int slot = replacing ? index : int(FTable->entryCount());
    std::string stagedPath;
    std::string earlierStaged;
    try {
        stagedPath = staged.path;
        earlierStaged = FTable->stagedPath(slot);
        FTable->setStagedPath(slot, earlierStaged);  // makes room for the slot's path
    } catch (const std::bad_alloc&) {
        discardStaged();
        addError(*this, archive::ErrorCode::OutOfMemory);
        return false;
    }

    if (replacing) {
        // The member keeps its name and its place; its earlier staged file goes.
        if (!earlierStaged.empty()) {
            platform::removeFile(earlierStaged);
            allocator.released(earlierStaged);
        }
    } else {
        if (!FTable->grow()) {
            discardStaged();
            addError(*this, archive::ErrorCode::OutOfMemory);
            return false;
        }
        index = FTable->append(name);
        if (operation) operation->memberAppended(name, index);
    }
    FTable->setStoredLength(index, std::uint32_t(size));
    FTable->setPackOffset(index, 0);
    FTable->setStagedPath(index, std::move(stagedPath));

    if (operation)
        operation->sortLater();
    else
        FTable->sortAndReindex();

    if (!operation || operation->eventsDue())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    added = true;
    return true;
}

// ---- Finishing an add operation and the Add command ------------------------------

void TMainForm::FinishAdd(const std::vector<std::string>& addedNames) {
    if (AddOperation* operation = AddOperation::current(*this)) operation->settleTable();
    BatchedRefresh(addedNames);
    UpdateCommandState(CommandEvent::MembersAdded);
}

void TMainForm::Add1Click() {
    TWaitCursor wait;
    if (!FTable) return;  // the Add group is enabled only while an archive is open
    BusyScope busy(*this);
    AddOperation operation(*this);

    DialogSeam::FileDialog dialog;
    dialog.title = QStringLiteral("tbl select files to add");
    dialog.filter = QStringLiteral(
        "textures (*.bmp,*.tga) (*.bmp *.tga);;meshes (*.x,*.xan) (*.x *.xan);;wave (*.wav) (*.wav);;"
        "videos (*.fam,*.avi) (*.fam *.avi);;All files (*.*) (*)");
    dialog.filterIndex = 5;
    dialog.initialPath = QString::fromStdString(FMaterialFolder);
    dialog.multiSelect = true;
    const QStringList chosen = seam().openFiles(this, dialog);
    if (chosen.isEmpty()) return;

    // The dialog opens in the folder of this choice next time (and in later runs).
    FMaterialFolder = platform::folderPart(chosen.first().toStdString());

    std::vector<std::string> paths;
    paths.reserve(std::size_t(chosen.size()));
    for (const QString& path : chosen) paths.push_back(path.toStdString());
    operation.addFiles(paths);
    operation.finish();
}
