#pragma once
// The open archive as the window works on it: a QObject over the archive session that
// starts, opens, saves, names and closes archives, asks about unsaved changes, and
// says when anything the window shows of it changes. Its operations return whether
// they succeeded and tell why not through `failed`, which the window shows; its
// questions (the save prompt, the Save as dialog) go through the dialog seam.
//
// The window's caption and its commands follow the signals; the command line, the
// commands and the preview all work on this one object.

#include <QObject>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/command_state.h"
#include "archive/archive_session.h"
#include "archive/failure.h"

class DialogSeam;
class QWidget;
struct WindowSettings;

namespace archive {
class Workspace;
}

using editor::CommandState;
using editor::DocumentState;
using editor::commandStateFor;

class Document : public QObject {
    Q_OBJECT

public:
    // `window` is the parent of its questions and of the save's progress; `settings`
    // gives the game's data folder (where the table dialogs start) and whether a save
    // recompresses.
    Document(archive::Workspace& workspace, DialogSeam& seam, const WindowSettings& settings, QWidget& window);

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
    // Its name in questions and reports about it: the table's file name, or untitled.
    QString shownName() const;
    // Where the table dialogs start: the current table, else the game's data folder.
    QString tableDialogStart() const;
    // What the commands depend on.
    DocumentState state() const;
    // The archive itself: its table, members and staged files. Edits that change what
    // the window shows go through the edit operations below.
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
    // Asks for a name and saves the archive under it.
    bool saveAs();
    // Saves the archive as `tablePath`, which stays its name even when the save fails.
    bool saveTo(const std::string& tablePath);

    // ---- Edits ----------------------------------------------------------------------
    // Each removes the first record, in table order, that bears one of the names byte
    // for byte. Removing the last member leaves an archive with nothing to save.
    std::uint32_t removeMembers(const std::vector<std::string>& names);
    // A confirmed rename (even of names given back unchanged) counts as a change.
    void renameMembers(const std::vector<archive::ArchiveSession::Rename>& renames);
    // An add operation that handled at least one file ended: it counts as a change,
    // also when the add policy only declined files.
    void addFinished();
    // The command line is done with the archive it leaves open: Save is offered for it
    // while it has members; without members it has nothing to save.
    void commandLineFinished();

signals:
    // An operation failed (a cancelled save is no failure): the window says why.
    void failed(const archive::Failure& failure);
    // Another archive, or none, is open now: the list shows it from the start.
    void archiveReplaced();
    // The table file's name changed (Save as; a new or opened archive).
    void pathChanged();
    // Anything of state() changed. An edit says so at once; the command that made it
    // rebuilds the list afterwards.
    void stateChanged();

private:
    bool writeArchive();
    // Another archive, or none, is open: everything the window shows of it changed.
    void announceAnotherArchive();
    // Sets both flags of the command state that depend on how the archive got here.
    void setHistory(bool saveOffered, bool membersAsOpened);
    void clearHistory() { setHistory(false, false); }

    archive::ArchiveSession session_;
    DialogSeam& seam_;
    const WindowSettings& settings_;
    QWidget& window_;
    bool saveOffered_ = false;
    bool membersAsOpened_ = false;
    bool saving_ = false;
    bool changesDiscarded_ = false;
};
