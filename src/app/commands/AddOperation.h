#pragma once
// One add operation: the files of one Add command or one drop, staged one after the
// other by the session's add operation and finished together: the progress dialog,
// the names to select afterwards, and how often the window repaints. The archive
// session keeps the staging itself fast (an index of the names, one sort at the end).

#include <QElapsedTimer>
#include <QString>

#include <string>
#include <vector>

#include "archive/archive_session.h"

class CommandProgress;
class MainWindow;

class AddOperation {
public:
    // Starts an add operation on the window: no answer for all given yet, and the
    // answer to a clash is the add policy's.
    explicit AddOperation(MainWindow& form);
    // Ends the session's run of stagings even when the operation ends early.
    ~AddOperation();
    AddOperation(const AddOperation&) = delete;
    AddOperation& operator=(const AddOperation&) = delete;

    // Walks the paths in order: table and pack files (.tbl, .pp, any letter case) are
    // passed over, every other path is staged; the walk stops at the first file that
    // fails, or when Cancel of its progress dialog is pressed (files before it stay
    // members). False when it stopped.
    bool addFiles(const std::vector<std::string>& paths);
    // Member names of the files added or replaced, sorted without regard to letter
    // case, each once (of names equal but for case, the first one added).
    std::vector<std::string> addedNames() const;
    // Ends the operation: the table is sorted and, when at least one file was
    // handled, the list is rebuilt with the added names selected (finishAdd).
    void finish();

    // ---- Used by the window while the files are staged ------------------------------
    // The progress dialog of the walk (null when none): the replace question pauses
    // its clock.
    CommandProgress* progress() { return progress_; }
    // True when the window should let pending events run now: after a staged file,
    // at most every few milliseconds, so the window repaints during a long operation
    // without the event loop costing more than the files themselves.
    bool eventsDue();

private:
    MainWindow& form_;
    // The operation this one runs inside (null when none), back on the window at the end.
    AddOperation* const outer_;
    archive::AddReport report_;
    CommandProgress* progress_ = nullptr;
    QElapsedTimer sinceEvents_;
};
