#pragma once
// The main window: the member list, the command groups and every command handler, all
// members of this one class, defined in files named after what they hold:
//   MainWindow.cpp     controls, menus, wiring, runCommand, boxes, window events
//   MemberList.cpp     the list's rows shown again, selections of named members, status texts
//   ArchiveState.cpp   what the window shows of the document: commands, caption, list
//   Settings.cpp       reading and writing the settings file
//   Batch.cpp          the first activation and the command line's run in the window
//   commands/*.cpp     the command handlers, one file per command family
//
// The open archive is the Document (Document.h); the window shows it and follows its
// signals. The command line (CommandLine.h) works on the document alone.
//
// The controls keep the object names of the original form (tests and the settings
// find them by those). Which member serves each:
//
//   object names                    handler / member
//   New1, New2                      newArchive()
//   Open1, Open2                    openFromDialog()
//   Add1, Add2, Add3                addFromDialog()
//   Rename1, Rename2, Rename3       renameSelected()
//   Delete1, Delete2, Delete3       deleteSelected()
//   Extract2, Extract3              extractSelected()
//   Save1, Save2                    save()
//   SaveAs1, SaveAs2                saveAs()
//   Close1, Close2                  closeOpenArchive()
//   Exit1, Exit2                    exitProgram()
//   List1, List2 ("Save Wendo List") exportList()
//   SelectAll1, SelectAll2          selectAllMembers()
//   SelectTurn1, SelectTurn2        invertSelection()
//   SelectMatch1, SelectMatch2      selectMatching()
//   Preview2, Preview3              togglePreview()
//   ListBox1                        MemberListView over members_ (MemberListModel);
//                                   onSelectionChanged(), onListMouseUp()
//   PopupMenu1                      the list's right-button menu
//   StatusPanel0, StatusPanel1      selection count, member count (showSelectionCount())
//   the window (drops)              dropFiles()

#include <QMainWindow>
#include <QStringList>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/Document.h"
#include "app/MainWindowControls.h"
#include "app/MemberListModel.h"
#include "app/WindowSettings.h"
#include "app/ProgramFolder.h"
#include "archive/archive_session.h"
#include "archive/workspace.h"
#include "archive/failure.h"
#include "archive/table.h"
#include "platform/locked_file.h"

class AddOperation;
class CommandProgress;
class MemberDragOut;
class PreviewForm;
class DialogSeam;

extern const char* const kNoArchiveCaption;    // "MoraPack v.1.04 (eng) "
extern const char* const kUntitledCaption;     // "無題 - MoraPack v.1.04"
extern const char* const kCaptionSuffix;       // " - MoraPack v.1.04"

// The open archive's table as the window's code reads it: null while no archive is
// open. Every change goes through the document.
class TableView {
public:
    explicit TableView(archive::ArchiveSession& session) : session_(session) {}
    const archive::TableImage* get() const { return session_.isOpen() ? &session_.table() : nullptr; }
    const archive::TableImage* operator->() const { return get(); }
    const archive::TableImage& operator*() const { return *get(); }
    explicit operator bool() const { return session_.isOpen(); }
    bool operator==(std::nullptr_t) const { return !session_.isOpen(); }
    bool operator!=(std::nullptr_t) const { return session_.isOpen(); }

private:
    archive::ArchiveSession& session_;
};

// The controls (ListBox1, Save1, ...) are declared in MainWindowControls.h, a private
// base: the handlers use them as members, everything else through controls().
class MainWindow : public QMainWindow, private MainWindowControls {
    Q_OBJECT

public:
    // `arguments`: the command line without the program's own path; worked through
    // by runCommandLine at the first activation.
    explicit MainWindow(DialogSeam& seam, QStringList arguments = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- Commands (the buttons, menus and the list) ---------------------------------
    void newArchive();
    void openFromDialog();
    void addFromDialog();
    void renameSelected();
    void deleteSelected();
    // Writes the selected members to files of their names in a folder the user chooses.
    void extractSelected();
    void save();
    void saveAs();
    void closeOpenArchive();
    void exitProgram();
    void exportList();
    void selectAllMembers();
    void invertSelection();
    // Adds every member whose name matches one of the wildcard patterns the user
    // gives ("*.wav; chr0??_*") to the selection.
    void selectMatching();
    // Shows the preview window, or hides it when it shows.
    void togglePreview();
    void onSelectionChanged();
    void onListMouseUp(Qt::MouseButton button, const QPoint& position);
    // Dropped local paths, in the order of the drop.
    void dropFiles(const QStringList& paths);
    // Ends a run nobody watches (a command line without a display) through the same
    // close as Exit; unsaved changes are reported through the seam and thrown away.
    // True when there were any.
    bool endUnattendedRun();

    // ---- What the window holds ----------------------------------------------------
    // Its controls, for what works beside it (the preview, the drag-out gesture).
    const MainWindowControls& controls() const { return *this; }
    // The open archive's table (null while no archive is open; its used() and
    // capacity() are the table's used and allocated sizes).
    const TableView& table() const { return table_; }
    // The open archive, and its session (the table, members and staged files).
    Document& document() { return document_; }
    const Document& document() const { return document_; }
    archive::ArchiveSession& session() { return document_.session(); }
    archive::Workspace& workspace() { return workspace_; }
    // Full path (UTF-8) of the table a save writes; "" while untitled or none open.
    const std::string& tableFilePath() const { return document_.path(); }
    // The table whose pack holds the unstaged members.
    const std::string& sourceTablePath() const { return document_.sourcePath(); }
    // The leading span of the pack a save keeps (0 without members).
    std::uint32_t keptLeadingSpan() const { return document_.session().leadingSpan(); }
    // The open archive has changes no save has written yet.
    bool isModified() const { return document_.isModified(); }
    // The settings the window works by, as the settings file gave them (tests set
    // them here instead); written back as the window closes.
    WindowSettings& settings() { return settings_; }
    const WindowSettings& settings() const { return settings_; }
    DialogSeam& seam() { return seam_; }
    // True while a command that lets events run (add, drop, save) is working: other
    // commands are refused until it ends.
    bool busy() const { return busy_ || document_.isSaving(); }
    // Changes were thrown away at the save prompt in this run (a command line that
    // ends so has not done its work: its exit status says so).
    bool changesDiscarded() const { return document_.changesDiscarded(); }

    // ---- The list ------------------------------------------------------------------
    void refreshList();
    // Rebuilds the list and selects the given member names (first line equal without
    // regard to letter case), writing both status texts; keeps the first visible line
    // unless `scrollToTop`.
    void refreshListSelecting(const std::vector<std::string>& names, bool scrollToTop = false);
    // Adds to the selection, as the program's own change, the first line equal to each
    // name without regard to letter case.
    void selectFirstLinesOf(const std::vector<std::string>& names);
    bool hasSelection() const;
    // The list's lines: raw name bytes of line `row`, and the row of the first line
    // equal to `name` without regard to letter case (-1 when none).
    std::string lineBytes(int row) const;
    int indexOfLine(const std::string& name) const;
    // The table records of the selected lines, in the list's order.
    std::vector<int> selectedRecords() const;
    // The list's rows.
    const MemberListModel& members() const { return members_; }

    // The command groups as the document's state and the selection give them now.
    CommandState commandState() const;

    // Error boxes (error icon, one OK button).
    void errorBox(const QString& text, const QString& title);
    void showFailure(const archive::Failure& failure);

    // ---- Used by AddOperation --------------------------------------------------------
    // Stages `paths` through the session's add operation with the window's replace
    // question, the progress dialog's steps and Cancel (`progress` may be null) and
    // repaints in between; a failure is shown in its boxes. `report` gathers what was
    // done. False when a file failed or Cancel stopped the walk.
    bool addFiles(const std::vector<std::string>& paths, archive::AddReport& report, CommandProgress* progress);
    // Stages one file: true on success; `added` false when the add policy declined it.
    bool stageOneFile(const std::string& path, bool& added);
    // Whether a file replaces the existing member of its name: the add policy's
    // answer, or the user's through the replace question.
    bool shouldReplace(const std::string& uncutName);
    // The member name a file path gives (raw CP932 bytes, cut to 63 bytes); `uncut`
    // receives the name before the cut. Empty when the name cannot be formed.
    static std::string memberNameFor(const std::string& path, std::string* uncut = nullptr);
    // Finishes an add operation: the document counts it as a change, and the list is
    // rebuilt with the added names selected.
    void finishAdd(const std::vector<std::string>& addedNames);
    // `operation` starts on this window: no answer for all given yet, and a clash is
    // answered by the add policy until the user says otherwise. Returns the operation
    // it runs inside (null when none), which leaveAddOperation puts back.
    AddOperation* enterAddOperation(AddOperation* operation);
    void leaveAddOperation(AddOperation* outer);

signals:
    // The first activation's work (the command line) is done.
    void activationFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- Following the document ----------------------------------------------------
    // Connects what the window shows to the document's signals and the selection.
    void followDocument();
    // Enables the command groups as commandState() gives them.
    void showCommandState();
    // Another archive, or none: the list shows it from the start (none: no rows and
    // no status texts).
    void showNewArchive();
    // The caption for the state: no archive, untitled, or the table file's name.
    void showCaption();
    // Sets the caption and the application title that follows it.
    void setMainCaption(const QString& text);
    // Selected member count text: "<n> files selected        ".
    void showSelectionCount();

    // ---- The window's life -----------------------------------------------------------
    void createControls();
    void createMenus();
    void wireCommands();
    // Runs a handler unless another command is working; exceptions become error boxes.
    template <typename Handler>
    void runCommand(Handler handler);
    // Reads the settings and sets the no-archive state; writes the settings back.
    void startUp();
    void writeSettingsBack();
    // The first activation: the run's answers, then the command line.
    void firstActivation();

    // ---- The command line ---------------------------------------------------------
    // Works through the arguments once, at the first activation.
    void runCommandLine();
    // An argument the command line skips (it names no file, or no member after /d).
    void reportSkippedArgument(const QString& argument, const QString& text, const QString& title);

    friend class BusyScope;
    DialogSeam& seam_;
    WindowSettings settings_;
    // The program folder with this run's claim on it (other copies then leave its
    // staged files alone) and the codec of the settings file, for the window's life.
    archive::Workspace workspace_{programFolders(), settingsFileName()};
    Document document_{workspace_, seam_, settings_, *this};
    const TableView table_{document_.session()};
    // The list's rows: the open archive's members in list order, and the end marker.
    MemberListModel members_{document_.session()};
    // The list is being rebuilt in several steps: refreshList leaves the repaint and
    // the status texts to the caller.
    bool listUpdating_ = false;
    // The replace question: whether it comes again in this run (its check box), and
    // the answer given for all remaining files of the running add operation.
    bool askOnReplace_ = true;
    bool answerForAll_ = false;
    bool replaceAnswer_ = true;
    AddOperation* addOperation_ = nullptr;
    // The preview window, made when first shown.
    PreviewForm* preview_ = nullptr;
    // The patterns of the last Select matching, offered again by the next one.
    QString matchPatterns_;
    QStringList arguments_;
    // The folder settings as startUp took them: writeSettingsBack writes a folder back
    // only when it changed.
    std::string listFolderAsRead_;
    std::string materialFolderAsRead_;
    bool activated_ = false;
    bool busy_ = false;
    bool closeRequested_ = false;
    bool settingsWritten_ = false;
    // Drags the selected members out of the list as files.
    MemberDragOut* dragOut_ = nullptr;
};

// Marks the window busy for its life (nested scopes allowed).
class BusyScope {
public:
    explicit BusyScope(MainWindow& form) : form_(form), previous_(form.busy_) { form_.busy_ = true; }
    ~BusyScope() { form_.busy_ = previous_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    MainWindow& form_;
    bool previous_;
};
