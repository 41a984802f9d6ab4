#pragma once
// The editor: everything a window of this program does, without the window. One
// object holds the program's workspace and settings, the open document, the member
// list's rows and the state of the commands between two runs of them (the last Select
// matching, the last Extract folder, the folders of drags that were dropped); each
// command of the window is one method over it and the selection the window hands in.
//
// A window implements three interfaces and wires its controls to these methods:
// - Questions (questions.h): message boxes, file and folder dialogs, the replace
//   question, the rename dialog and the patterns of Select matching;
// - ProgressDisplay (progress.h): progress with Cancel, the window's events, the
//   hourglass;
// - EditorView (editor_view.h): what changed (the list's rows and which to select,
//   the command state, the caption, the status texts).
// It reports the user's changes of the list's selection (selectionChanged) and hands
// the selection to a command as one mark per member row.
//
// Commands run one at a time: run() refuses a command while another one that lets
// the window's events run (add, drop, save, extract, a drag) is working, and turns an
// exception that escapes a command into an error box.
//
//   a window's control              the editor's command
//   New                             newArchive()
//   Open                            openFromDialog()
//   Add                             addFromDialog()
//   a drop of files                 dropFiles()
//   Rename                          renameSelected()
//   Delete                          deleteSelected()
//   Extract                         extractSelected()
//   dragging members out            prepareDragOut() ... finishDragOut()
//   Save, Save as, Close            save(), saveAs(), closeArchive()
//   Exit, the close box             closeWindow()
//   Save Wendo List                 exportList()
//   Select all, Invert, Matching    selectAll(), invertSelection(), selectMatching()
//   the command line                runCommandLine()

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/member_extract.h"
#include "editor/adding.h"
#include "editor/busy.h"
#include "editor/command_state.h"
#include "editor/document.h"
#include "editor/editor_view.h"
#include "editor/extracting.h"
#include "editor/member_list.h"
#include "editor/settings.h"
#include "editor/texts.h"
#include "platform/program_folder.h"

namespace archive {
class Workspace;
}

namespace editor {

class ProgressDisplay;
class Questions;

// The folders of the running program (its settings file and staging folder), by the
// rule the window and morapack-tool share.
platform::ProgramFolders programFolders();

class Editor : private DocumentListener {
public:
    // `folders`: where the settings file and the staging folder lie (programFolders()
    // for the running program). `systemLanguage`: the language shown while the user
    // has chosen none (language.h: languageOfSystem(kWindowLanguageUnnamed) for the
    // running program). Nothing is read before startUp().
    Editor(const platform::ProgramFolders& folders, Questions& questions, ProgressDisplay& display, EditorView& view,
           Language systemLanguage = Language::Japanese);
    ~Editor() override;
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // Reads the settings file and shows the state without an archive (the view gets
    // its caption, command state and an empty list), in the language the settings
    // file names (languageChanged when that is not the system's). `windowPlace` comes
    // in holding where the main window stands and receives the place the file keeps
    // for it.
    void startUp(StoredPlace& windowPlace);

    // ---- The language -----------------------------------------------------------------
    // The language the user chose (kept in the settings file), or nothing for the
    // system's; every text says it from now on, and the view hears languageChanged.
    void chooseLanguage(std::optional<Language> language);
    std::optional<Language> chosenLanguage() const { return settings_.language; }

    // ---- What it holds --------------------------------------------------------------
    const Texts& texts() const { return texts_; }
    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    archive::Workspace& workspace() { return *workspace_; }
    Document& document() { return document_; }
    const Document& document() const { return document_; }
    // The rows a window's member list shows.
    const MemberList& list() const { return list_; }
    Questions& questions() { return questions_; }
    ProgressDisplay& progressDisplay() { return display_; }
    // A command that lets the window's events run is working: nothing else may start
    // (a window also refuses drops then).
    bool busy() const { return busy_.isSet() || document_.isSaving(); }
    // Marks the editor busy while a window's own gesture lets events run (a drag).
    BusyFlag::Scope holdBusy() { return BusyFlag::Scope(busy_); }
    CommandState commandState() const;
    const std::string& caption() const { return caption_; }
    // The replace decision of a new add operation.
    ReplacePolicy replacePolicy() { return ReplacePolicy(settings_, questions_, askOnReplace_); }

    // Reads the member list again and tells the view, with the first member row of each
    // of `selectNames` (equal without regard to letter case) selected. The commands do
    // so after their edits.
    void showList(std::vector<std::string> selectNames, ListChange::Scroll scroll);

    // ---- Input from the window --------------------------------------------------------
    // The list's selection changed (by the user or the program): `selectedMembers`
    // member rows are selected now.
    void selectionChanged(int selectedMembers);
    // Runs a command of the window unless another one is working; an exception that
    // escapes it is shown in an error box titled with the caption.
    void run(const std::function<void()>& command);

    // ---- The commands ---------------------------------------------------------------
    // `selected`: one mark per member row of list(), true where the row is selected.
    void newArchive();
    void openFromDialog();
    void addFromDialog();
    // Dropped local paths, in the order of the drop: one table or pack file opens that
    // archive pair; one folder adds the files directly in it; anything else is added
    // to the open archive (or a new one) as one add operation.
    void dropFiles(const std::vector<std::string>& paths);
    void renameSelected(const std::vector<bool>& selected);
    void deleteSelected(const std::vector<bool>& selected);
    void extractSelected(const std::vector<bool>& selected);
    void save();
    void saveAs();
    void closeArchive();
    void exportList();
    void selectAll();
    void invertSelection(const std::vector<bool>& selected);
    void selectMatching(const std::vector<bool>& selected);

    // Dragging the selected members out of the list: prepareDragOut writes them, as
    // Extract writes them, into a new private folder before the drag begins (two
    // members of one file name both, the second under another name). Everything is
    // decided and written before the drag, and no box comes while the user holds the
    // button: no question, no error, no progress (its display never shows; members
    // of more than kDragOutLimit bytes together are not dragged at all). False when
    // there is nothing to drag: nothing selected, too much, the folder cannot be made,
    // no member could be written, or Cancel (nothing of it is left). After the drag,
    // finishDragOut: a drag nobody took removes its folder, a dropped one keeps it
    // until the editor ends (the drop's target may still be copying from it). Once
    // the button is released (after a drag, or after a false prepareDragOut),
    // tellNotWritten says why nothing was dragged, or which members were not.
    bool prepareDragOut(const std::vector<bool>& selected, DragOutFiles& files);
    void finishDragOut(const DragOutFiles& files, bool dropped);
    void tellNotWritten(const DragOutFiles& files);

    // Works the command line through (see command_line.h). True when an archive was
    // saved and closed: the window then closes once the run is done.
    bool runCommandLine(const std::vector<std::string>& arguments);
    // The window is asked to close (Exit, the close box): the save prompt for the open
    // archive, then the settings are written back once, with the main window's place.
    // False when the window stays (the user kept the archive, or a command works).
    bool closeWindow(int windowLeft, int windowTop);
    // Ends a run nobody watches (a command line without a display): unsaved changes
    // are reported and thrown away. True when there were any.
    bool endUnattendedRun();

private:
    void archiveReplaced() override;
    void pathChanged() override;
    void stateChanged() override;

    void showCommandState();
    void showStatus();
    void showCaption();
    // Says every text in the chosen language, or the system's.
    void showLanguage();
    void tellNotExtracted(const std::vector<archive::ExtractReport::Failed>& failed);
    // Runs one add operation over `paths` and shows its result.
    void addAsOneOperation(const std::vector<std::string>& paths);

    Questions& questions_;
    ProgressDisplay& display_;
    EditorView& view_;
    const Language systemLanguage_;
    Texts texts_;
    Settings settings_;
    SettingsFile settingsFile_;
    std::unique_ptr<archive::Workspace> workspace_;
    Document document_;
    MemberList list_;
    BusyFlag busy_;
    std::string caption_;
    int selectedMembers_ = 0;
    CommandState shownState_;
    bool stateShown_ = false;
    // Whether the replace question comes again after an answer for all (its check
    // box), for the editor's life.
    bool askOnReplace_ = true;
    // The patterns of the last Select matching, offered again by the next one.
    std::string matchPatterns_;
    // The folder of the last extraction: the next one starts there.
    std::string lastExtractFolder_;
    std::vector<std::string> keptDragFolders_;
    bool settingsWritten_ = false;
};

}  // namespace editor
