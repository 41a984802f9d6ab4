#pragma once
// The main window: the open archive's state, the member list, the command groups and
// every command handler. The handlers live in several files, one per command family
// (src/app/commands/*.cpp), all members of this one class.

#include <QMainWindow>
#include <QRect>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_session.h"
#include "archive/failure.h"
#include "archive/table.h"
#include "platform/locked_file.h"

class AddOperation;
class MemberDragOut;
class PreviewForm;
class DialogSeam;
class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QStatusBar;

// The events of the command-state rule.
enum class CommandEvent {
    NoArchive,
    NewArchive,
    ArchiveOpened,
    MembersAdded,
    MembersRenamed,
    MembersDeleted,
    ArchiveSaved,
    SelectionChanged,
    AllSelected,
    BatchFinished,
};

extern const char* const kEndMarker;          // "---EOF---"
extern const char* const kNoArchiveCaption;    // "MoraPack v.1.04 (eng) "
extern const char* const kUntitledCaption;     // "無題 - MoraPack v.1.04"
extern const char* const kCaptionSuffix;       // " - MoraPack v.1.04"

// The open archive's table as the window's code reads it: null while no archive is
// open. Every change goes through the archive session.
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

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    // `arguments`: the command line without the program's own path; worked through
    // by FormActivate at the first activation.
    explicit TMainForm(DialogSeam& seam, QStringList arguments = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- Controls (names as in the form) -------------------------------------------
    QPushButton* New1 = nullptr;
    QPushButton* Open1 = nullptr;
    QPushButton* Add1 = nullptr;
    QPushButton* Rename1 = nullptr;
    QPushButton* Delete1 = nullptr;
    QPushButton* Save1 = nullptr;
    QPushButton* SaveAs1 = nullptr;
    QPushButton* Close1 = nullptr;
    QPushButton* Exit1 = nullptr;
    QPushButton* List1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr;  // selection count, 200 pixels
    QLabel* StatusPanel1 = nullptr;  // member count, 50 pixels

    QMenu* File1 = nullptr;
    QAction* New2 = nullptr;
    QAction* Open2 = nullptr;
    QAction* Save2 = nullptr;
    QAction* SaveAs2 = nullptr;
    QAction* Close2 = nullptr;
    QAction* List2 = nullptr;
    QAction* Exit2 = nullptr;
    QMenu* Edit1 = nullptr;
    QAction* Add2 = nullptr;
    QAction* Rename2 = nullptr;
    QAction* Delete2 = nullptr;
    QAction* Extract2 = nullptr;
    QAction* SelectAll2 = nullptr;
    QAction* SelectTurn2 = nullptr;
    QAction* SelectMatch2 = nullptr;
    QAction* Preview2 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Add3 = nullptr;
    QAction* Rename3 = nullptr;
    QAction* Delete3 = nullptr;
    QAction* Extract3 = nullptr;
    QAction* SelectAll1 = nullptr;
    QAction* SelectTurn1 = nullptr;
    QAction* SelectMatch1 = nullptr;
    QAction* Preview3 = nullptr;

    // ---- The window's state ---------------------------------------------------------
    bool FModified = false;
    bool FRecompress = true;
    bool FListUpdating = false;
    bool FConfirmOnAdd = true;
    bool FAnswerForAll = false;
    bool FReplaceAnswer = true;
    std::string FGameDataFolder;  // with trailing "/"
    std::string FListFolder;      // with trailing "/"
    std::string FMaterialFolder;  // with trailing "/"
    std::string FExeFolder;       // program folder (or MORAPACK_HOME), trailing "/"
    std::string FIniFileName;
    // The open archive, and its table (null while no archive is open; its used() and
    // capacity() are the table's used and allocated sizes). Every command edits the
    // archive through the session.
    archive::ArchiveSession& session() { return session_; }
    const TableView FTable{session_};
    // Full path (UTF-8) of the table a save writes; "" while untitled or none open.
    const std::string& FTableFileName() const { return session_.tablePath(); }
    // The table whose pack holds the unstaged members.
    const std::string& FSourceFileName() const { return session_.sourcePath(); }
    // The leading span a save keeps, as RefreshList last computed it.
    std::uint32_t FMinOffset = 0;
    int FRenameTop = 0;
    int FRenameLeft = 0;
    int FAskTop = 0;
    int FAskLeft = 0;
    bool FReplaceOnAdd = true;
    bool FShowAskDialog = true;
    // The preview window (made when first shown) and its last place and size; kept in
    // the settings file once the preview has been shown (null rectangle until then).
    PreviewForm* FPreview = nullptr;
    QRect FPreviewPlace;
    // Where the patterns of the last Select matching are kept for the next one.
    QString FMatchPatterns;
    // The add operation running on this window (innermost), or null.
    AddOperation* FAddOperation = nullptr;

    DialogSeam& seam() { return seam_; }

    // ---- Shared operations --------------------------------------------------------
    void RefreshList();
    // Rebuilds the list and selects the given member names (first line equal without
    // regard to letter case), writing both status texts; keeps the first visible line
    // unless `scrollToTop`.
    void BatchedRefresh(const std::vector<std::string>& names, bool scrollToTop = false);
    void UpdateCommandState(CommandEvent event);
    void SetMainCaption(const QString& text);
    // The caption of the open archive: its table file's name, or untitled.
    void showArchiveCaption();
    // An archive was just loaded: its commands and its caption.
    void archiveOpened();
    bool hasMembers() const;
    bool hasSelection() const;
    // Selected member count text: "<n> files selected        ".
    void showSelectionCount();

    // The list's lines: raw name bytes of line `row`, and the row of the first line
    // equal to `name` without regard to letter case (-1 when none).
    std::string lineBytes(int row) const;
    int indexOfLine(const std::string& name) const;

    // Error boxes (error icon, one OK button).
    void errorBox(const QString& text, const QString& title);
    void showFailure(const archive::Failure& failure);

    // ---- Event handlers ------------------------------------------------------------
    void FormCreate();
    void FormActivate();
    void FormCloseQuery(bool& CanClose);
    void FormDestroy();
    void New1Click();
    void Open1Click();
    void Add1Click();
    void Rename1Click();
    void Delete1Click();
    // Writes the selected members to files of their names in a folder the user chooses.
    void Extract1Click();
    void Save1Click();
    void SaveAs1Click();
    void Close1Click();
    void Exit1Click();
    // Ends a run nobody watches (a command line without a display) through the same
    // close as Exit; unsaved changes are reported through the seam and thrown away.
    // True when there were any.
    bool endUnattendedRun();
    void List1Click();
    void SelectAll1Click();
    void SelectTurn1Click();
    // Adds every member whose name matches one of the wildcard patterns the user
    // gives ("*.wav; chr0??_*") to the selection.
    void SelectMatch1Click();
    // Shows the preview window, or hides it when it shows.
    void Preview1Click();
    void ListBox1Click();
    void ListBox1MouseUp(Qt::MouseButton button, const QPoint& position);
    // Dropped local paths, in the order of the drop.
    void DropFiles(const QStringList& paths);

    // ---- Operations of the commands ------------------------------------------------
    // Starts a new, empty archive (shows its own error box).
    bool NewEmptyTable();
    // Opens the archive of a table file (shows its own error box).
    bool LoadTable(const std::string& path);
    // Writes the open archive's pair under FTableFileName() (shows its own error box).
    bool SaveArchive();
    // Stages one file: true on success; `added` false when the add policy declined it.
    bool StageFile(const std::string& path, bool& added);
    // Whether a file replaces the existing member of its name: the add policy's
    // answer, or the user's through the replace question.
    bool ShouldReplace(const std::string& uncutName);
    // The member name a file path gives (raw CP932 bytes, cut to 63 bytes); `uncut`
    // receives the name before the cut. Empty when the name cannot be formed.
    static std::string MemberNameFor(const std::string& path, std::string* uncut = nullptr);
    // Finishes an add operation: batched refresh with the added names, MembersAdded.
    void FinishAdd(const std::vector<std::string>& addedNames);

    // True while a command that lets events run (add, drop, save) is working: other
    // commands are refused until it ends.
    bool busy() const { return busy_; }
    // Changes were thrown away at the save prompt in this run (a command line that
    // ends so has not done its work: its exit status says so).
    bool changesDiscarded() const { return changesDiscarded_; }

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
    void createControls();
    void createMenus();
    void wireCommands();
    // Runs a handler unless another command is working; exceptions become error boxes.
    template <typename Handler>
    void runCommand(Handler handler);

    friend class BusyScope;
    DialogSeam& seam_;
    // Held for the window's life: other copies then leave its staged files alone.
    platform::FolderLock programFolderClaim_;
    // The staging folder is set once the settings are read (FormCreate).
    archive::ArchiveSession session_{std::string()};
    QStringList arguments_;
    // The folder settings as FormCreate took them: FormDestroy writes a folder back
    // only when it changed.
    std::string listFolderAsRead_;
    std::string materialFolderAsRead_;
    bool activated_ = false;
    bool busy_ = false;
    bool closeRequested_ = false;
    bool changesDiscarded_ = false;
    bool settingsWritten_ = false;
    // Drags the selected members out of the list as files.
    MemberDragOut* dragOut_ = nullptr;
};

// Marks the window busy for its life (nested scopes allowed).
class BusyScope {
public:
    explicit BusyScope(TMainForm& form) : form_(form), previous_(form.busy_) { form_.busy_ = true; }
    ~BusyScope() { form_.busy_ = previous_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TMainForm& form_;
    bool previous_;
};
