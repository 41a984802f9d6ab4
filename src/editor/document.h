#pragma once
// The open archive as a window works on it: the archive session (archive_session.h)
// with what the commands need on top of it. It starts, opens, saves, names and closes
// archives, asks about unsaved changes, and says when anything a window shows of it
// changes (DocumentListener). Its operations return whether they succeeded and say
// why not in an error box (through Questions); its questions (the save prompt, the
// Save as dialog) and the save's progress go through the window's interfaces.
//
// Every edit of the members goes through the edit operations below (removeMembers,
// renameMembers, and an add operation's addFiles ... finishAdding): one place that
// sees each change as one step, whichever command or window made it.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_session.h"
#include "archive/failure.h"
#include "editor/command_state.h"

namespace archive {
class Workspace;
}

namespace editor {

class ProgressDisplay;
class Questions;
class Texts;
struct Settings;

// What the editor follows of its document.
class DocumentListener {
public:
    virtual ~DocumentListener() = default;
    // Another archive, or none, is open now.
    virtual void archiveReplaced() = 0;
    // The table file's name changed (Save as; a new or opened archive).
    virtual void pathChanged() = 0;
    // Anything of state() changed.
    virtual void stateChanged() = 0;
};

class Document {
public:
    // `settings` gives the game's data folder (where the table dialogs start) and
    // whether a save recompresses.
    Document(archive::Workspace& workspace, const Settings& settings, Questions& questions, ProgressDisplay& display,
             const Texts& texts, DocumentListener& listener);

    // ---- What it is ---------------------------------------------------------------
    bool isOpen() const { return session_.isOpen(); }
    // Open, without a file name yet.
    bool isUntitled() const { return isOpen() && path().empty(); }
    // Full path (UTF-8) of the table a save writes; "" while untitled or none is open.
    const std::string& path() const { return session_.tablePath(); }
    // The table whose pack holds the members that were not added since.
    const std::string& sourcePath() const { return session_.sourcePath(); }
    bool isModified() const { return session_.isModified(); }
    bool hasMembers() const { return isOpen() && session_.memberCount() > 0; }
    // The open archive's table (null while none is open). Reading it sorts what an
    // add operation appended, which changes nothing a reader sees.
    const archive::TableImage* table() const { return isOpen() ? &session_.table() : nullptr; }
    // Its name in questions and reports about it: the table's file name, or untitled.
    std::string shownName() const;
    // Where the table dialogs start: the current table, else the game's data folder.
    std::string tableDialogStart() const;
    // What the commands depend on.
    DocumentState state() const;
    // The archive itself: its table, members and staged files. Edits go through the
    // edit operations below.
    archive::ArchiveSession& session() { return session_; }
    const archive::ArchiveSession& session() const { return session_; }
    // A save is running (it lets the window repaint); nothing else may start.
    bool isSaving() const { return saving_; }
    // Changes were thrown away at the save prompt in this run.
    bool changesDiscarded() const { return changesDiscarded_; }

    // ---- Its life -------------------------------------------------------------------
    // A new, untitled, empty archive. An open archive is closed first (close()); false
    // when the user kept it.
    bool startNew();
    // Loads the archive of a table file, closing an open one first as startNew does.
    bool open(const std::string& tablePath);
    // Asks whether to save the open archive's changes, when it has any, and saves them
    // on Yes. True to go on (nothing to save, saved, or thrown away); false when the
    // archive and its changes stay (Cancel, a cancelled Save as, a failed save).
    bool maybeSave();
    // maybeSave, then no archive; false when the user kept the archive.
    bool close();
    // No archive, without asking: the staged copies are removed; the pair on disk is
    // never touched.
    void discard();
    // Writes the archive under its name; an untitled archive asks for one (saveAs).
    bool save();
    // Asks for a name and saves the archive under it. A failed (or cancelled) save
    // leaves the archive's name and state as they were.
    bool saveAs();
    // Saves the archive as `tablePath`, which stays its name even when the save fails.
    bool saveTo(const std::string& tablePath);

    // ---- Edits ----------------------------------------------------------------------
    // Each removes the first record, in table order, that bears one of the names byte
    // for byte. Removing the last member leaves an archive with nothing to save.
    std::uint32_t removeMembers(const std::vector<std::string>& names);
    // A confirmed rename (even of names given back unchanged) counts as a change.
    void renameMembers(const std::vector<archive::ArchiveSession::Rename>& renames);
    // One run of files of an add operation (AddOperation, adding.h), staged by the
    // session's rules; the failure that stopped it, if one did.
    archive::MaybeFailure addFiles(const std::vector<std::string>& paths, const archive::AddEvents& events,
                                   archive::AddReport& report);
    // Ends an add operation's runs of stagings: the table is sorted. `counts`: the
    // operation handled at least one file, which counts as a change (also when the add
    // policy only declined files).
    void finishAdding(bool counts);
    // The command line is done with the archive it leaves open: Save is offered for it
    // while it has members; without members it has nothing to save.
    void commandLineFinished();

private:
    bool writeArchive();
    // Another archive, or none, is open: everything a window shows of it changed.
    void announceAnotherArchive();
    // Sets both flags of the command state that depend on how the archive got here.
    void setHistory(bool saveOffered, bool membersAsOpened);
    void clearHistory() { setHistory(false, false); }
    void showFailure(const archive::Failure& failure);

    // Reading the table sorts it first (see table()).
    mutable archive::ArchiveSession session_;
    const Settings& settings_;
    Questions& questions_;
    ProgressDisplay& display_;
    const Texts& texts_;
    DocumentListener& listener_;
    bool saveOffered_ = false;
    bool membersAsOpened_ = false;
    bool saving_ = false;
    bool changesDiscarded_ = false;
};

// A failure of the core in its error box (texts.h: failureMessage).
void showFailure(Questions& questions, const Texts& texts, const archive::Failure& failure);

}  // namespace editor
