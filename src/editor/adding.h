#pragma once
// Adding files: the replace policy with its question, and the add operation that walks
// the files of one Add command, one drop or one command line through the document.
//
// A file named like a member replaces it or is passed over by the add policy of the
// settings file ("追加時置換", replace, and "追加時確認", ask first). When the policy
// says to ask, the replace question comes (questions.h, ReplaceQuestion): replace or
// skip this file, or replace or skip it and every later file of the operation (an
// answer for all). An answer for all with "do not ask again" ticked becomes the policy
// of later operations too (it is written into the settings). Without a display nobody
// can answer: the policy's own answer holds.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_session.h"

namespace editor {

class Document;
class Progress;
class ProgressDisplay;
class Questions;
class Texts;
struct Settings;

// The replace decision of one add operation.
class ReplacePolicy {
public:
    // `askAgain`: whether the question is asked again after an answer for all (its
    // check box), for the editor's life; updated by the answers.
    ReplacePolicy(Settings& settings, Questions& questions, bool& askAgain);

    // Whether the file whose member name (before its cut to 63 bytes) is `uncutName`
    // replaces the member of that name: the policy's answer, or the user's. `progress`
    // (may be null) stands still while the question is on show.
    bool shouldReplace(const std::string& uncutName, Progress* progress = nullptr);

private:
    Settings& settings_;
    Questions& questions_;
    bool& askAgain_;
    // An answer for all given in this operation, and what it was (until then the
    // policy's answer).
    bool answerForAll_ = false;
    bool replaceAnswer_;
};

// One add operation: runs of files staged one after the other by the session's add
// rules (archive::ArchiveSession::addFiles), then finished together.
class AddOperation {
public:
    struct Options {
        // A progress display with Cancel (once the operation has run a while);
        // without one nothing can cancel the walk.
        bool progress = true;
        // The window's events run after a file at most every few milliseconds, so
        // the window repaints during a long operation without the event loop costing
        // more than the files themselves; false: after every file.
        bool throttleEvents = true;
    };

    AddOperation(Document& document, ReplacePolicy policy, Questions& questions, ProgressDisplay& display,
                 const Texts& texts, Options options);
    // Ends the session's run of stagings even when the operation ends early.
    ~AddOperation();
    AddOperation(const AddOperation&) = delete;
    AddOperation& operator=(const AddOperation&) = delete;

    // Walks the paths in order: table and pack files (.tbl, .pp, any letter case) are
    // passed over, every other path is staged; the walk stops at the first file that
    // fails (an error box says why), or when Cancel is pressed (files before it stay
    // members). False when it stopped. `run`, when given, receives what this walk
    // alone did (report() gathers every walk's).
    bool addFiles(const std::vector<std::string>& paths, archive::AddReport* run = nullptr);
    // What the operation did so far.
    const archive::AddReport& report() const { return report_; }
    // Ends the operation: the table is sorted, and when at least one file was handled
    // the document counts it as a change (`countsAsEdit`). Returns the member names of
    // the files added or replaced, sorted without regard to letter case, each once.
    std::vector<std::string> finish(bool countsAsEdit = true);

private:
    Document& document_;
    ReplacePolicy policy_;
    Questions& questions_;
    ProgressDisplay& display_;
    const Texts& texts_;
    Options options_;
    archive::AddReport report_;
    bool finished_ = false;
    std::chrono::steady_clock::time_point lastEvents_{};
    bool eventsRan_ = false;
};

}  // namespace editor
