#pragma once
// One add operation: the files of one Add command or one drop, staged one after the
// other by TMainForm::StageFile and finished together.
//
// Staging file by file as the archive format suggests (probe the staging names from 0,
// scan the table for the name, sort the whole table) costs time in proportion to the
// table for every file, which makes a folder of thousands of files on a large archive
// crawl. For the length of an operation this object keeps what StageFile would
// otherwise recompute: where the probing for staging names got to, an index of the
// members' names, and whether the table still needs its sort. The table is sorted
// once, when the operation ends. Nothing else reads the table in the meantime (the
// window is busy and takes no input), and names in the table are unique, so the
// outcome is the same as sorting after every file.
//
// StageFile also works without an operation (each file then probes, looks up and
// sorts on its own), so callers that stage single files need nothing of this.

#include <QElapsedTimer>
#include <QString>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/staging.h"

class CommandProgress;
class TMainForm;
namespace archive {
class TableImage;
}

class AddOperation {
public:
    // Starts an add operation: no answer for all given yet, and the answer to a clash
    // is the add policy's (FAnswerForAll = false, FReplaceAnswer = FReplaceOnAdd).
    explicit AddOperation(TMainForm& form);
    // Leaves the table sorted even when the operation ends early.
    ~AddOperation();
    AddOperation(const AddOperation&) = delete;
    AddOperation& operator=(const AddOperation&) = delete;

    // Walks the paths in order: table and pack files (.tbl, .pp, any letter case) are
    // passed over, every other path is staged; the walk stops at the first file that
    // fails, or when Cancel of its progress dialog is pressed (files before it stay
    // members). False when it stopped.
    bool addFiles(const std::vector<std::string>& paths);
    // Files staged or declined by the add policy.
    int handled() const { return handled_; }
    // Member names of the files added or replaced, sorted without regard to letter
    // case, each once (of names equal but for case, the first one added).
    std::vector<std::string> addedNames() const;
    // Ends the operation: the table is sorted and, when at least one file was
    // handled, the list is rebuilt with the added names selected (FinishAdd).
    void finish();

    // ---- Used by StageFile ----------------------------------------------------------
    // The operation running on the window, or null.
    static AddOperation* current(const TMainForm& form);
    // find-by-name on the window's table through the name index.
    int findMember(const std::string& name);
    // A record for `name` was appended at `index`.
    void memberAppended(const std::string& name, int index);
    // The table changed; its sort waits for the end of the operation.
    void sortLater() { sortPending_ = true; }
    // Sorts the table now if a sort is waiting (the name index is then rebuilt on its
    // next use, since sorting moves the records).
    void settleTable();
    archive::StagedFileAllocator& allocator() { return allocator_; }
    // The progress dialog of the walk (null when none): the replace question pauses
    // its clock.
    CommandProgress* progress() { return progress_; }
    // True when the window should let pending events run now: after a staged file,
    // at most every few milliseconds, so the window repaints during a long operation
    // without the event loop costing more than the files themselves.
    bool eventsDue();

private:
    void buildIndex();

    TMainForm& form_;
    AddOperation* outer_ = nullptr;
    archive::StagedFileAllocator allocator_;
    const archive::TableImage* indexedTable_ = nullptr;
    std::unordered_map<std::string, int> index_;
    bool indexBuilt_ = false;
    bool sortPending_ = false;
    int handled_ = 0;
    CommandProgress* progress_ = nullptr;
    QElapsedTimer sinceEvents_;
    // The added-names list: shown (decoded) name -> raw name bytes.
    struct CaseInsensitiveLess {
        bool operator()(const QString& a, const QString& b) const {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        }
    };
    std::map<QString, std::string, CaseInsensitiveLess> added_;
};
