#pragma once
// What the editor asks the user, through an interface each window implements (the Qt
// window with QMessageBox, QFileDialog and its own dialogs, the Win32 window with
// MessageBoxW, the shell's dialogs and its own; tests with a script). The editor
// decides when to ask, with which words (from its catalogue) and what an answer does;
// a window only shows the question and hands back the answer. All text is UTF-8,
// paths included; member names are CP932 bytes where the comment says so.
//
// Every question is modal: the call returns once the user has answered. A window may
// let its events run meanwhile (it repaints), but must not start another command
// before the call returns (Editor::busy() says when one is working).
//
// Without a display nobody can answer (interactive() false). A window then answers
// for the user: a message box is written where a script sees it (standard error) and
// its question is answered No (Ok for a box with one button), a file or folder dialog
// is cancelled. The editor itself does not show its own dialogs then (the replace
// question is answered by the add policy, Select matching does nothing).

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace editor {

class RenameWalk;

enum class Icon { Error, Warning };
// YesNoAll: Yes, No, Yes to all, No to all and Cancel (a question asked for each of
// several files, which an answer "to all" settles for the rest).
enum class Buttons { Ok, YesNo, YesNoCancel, YesNoAll };
enum class Answer { Ok, Yes, No, Cancel, YesToAll, NoToAll };

// A message box. The button that Enter presses and the one that Escape presses are the
// window's convention for the buttons: Yes and Cancel for YesNoCancel (the save
// prompt), No and No for YesNo, No and Cancel for YesNoAll. Closing a box answers as
// Escape does (Cancel where there is one, else Ok or No).
struct Message {
    std::string text;   // lines broken by "\r\n" or "\n", as the catalogue has them
    std::string title;
    Icon icon = Icon::Error;
    Buttons buttons = Buttons::Ok;
};

// One entry of a file dialog's type list: what it is called and the patterns it shows
// ("*.bmp"; "*" for every file).
struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;
};

// A file dialog as the editor describes it.
struct FileDialog {
    std::string title;
    std::vector<FileFilter> filters;
    int filterIndex = 1;        // the filter chosen at first, counted from 1
    std::string defaultSuffix;  // added to a name typed without one ("tbl"); "" for none
    std::string initialPath;    // a folder with "/" at the end, or a file path
    bool multiSelect = false;   // an open dialog that takes several files
    // A save dialog's checks of the chosen name, made by the editor once the dialog
    // returns a name (chooseSaveFile in save_dialog.h), each for every file the name
    // writes: a file that exists is replaced only after a Yes, one that does not exist
    // yet is created only after a Yes, and a read-only file (or one in a folder that
    // takes no new files) is refused. "No" and a refusal show the dialog again.
    bool confirmOverwrite = false;
    bool confirmCreate = false;
    bool refuseReadOnly = false;
    // The files that saving under the chosen name writes, when they are not just the
    // chosen file (an archive pair, a link that leads elsewhere): each that exists is
    // refused when read-only and asked about by its own name; the first is also asked
    // about when it does not exist yet. An empty list asks nothing (the save itself
    // will say why it cannot be made). Unset: the chosen file.
    std::function<std::vector<std::string>(const std::string& chosen)> replacedFiles;
};

// Where the user left a dialog of the editor's (kept in the settings file, so the
// dialog comes back there): its frame's top-left corner in screen pixels.
struct DialogPlace {
    int left = 0;
    int top = 0;
};

// The replace question, asked when a file that is being added has the name of a
// member and the add policy says to ask.
struct ReplaceQuestion {
    std::string memberName;  // CP932 bytes, before the cut to 63 bytes
    // The check box "do not ask again" shows the negation of this.
    bool askAgain = true;
};

enum class ReplaceChoice {
    Replace,     // this file replaces the member
    Skip,        // this file is passed over (also: the question's window was closed)
    ReplaceAll,  // this and every later file of the add operation replace
    SkipAll,     // this and every later file of the add operation are passed over
};

struct ReplaceAnswer {
    ReplaceChoice choice = ReplaceChoice::Skip;
    // The check box: false when the user ticked "do not ask again".
    bool askAgain = true;
    // Where the user left the question.
    DialogPlace place;
};

class Questions {
public:
    virtual ~Questions() = default;

    virtual Answer show(const Message& message) = 0;
    // The chosen files (several when the dialog is multiSelect); empty when cancelled.
    virtual std::vector<std::string> openFiles(const FileDialog& dialog) = 0;
    // One showing of a save dialog: the chosen file, "" when cancelled. The editor
    // makes the dialog's checks itself (chooseSaveFile) and shows it again after a
    // "No" or a refusal, with the name the user typed as its initialPath.
    virtual std::string showSaveDialog(const FileDialog& dialog) = 0;
    // A folder chosen from `start`; "" when cancelled.
    virtual std::string chooseFolder(const std::string& title, const std::string& start) = 0;
    // The replace question (only asked while interactive()).
    virtual ReplaceAnswer askReplace(const ReplaceQuestion& question) = 0;
    // The rename dialog: shows the walk's members one after the other and drives the
    // walk with the user's buttons (RenameWalk says what each does) until the walk is
    // over. `place` is where the user left the dialog last time (it is kept on the
    // screen at its bottom and right edges, see screen_edge.h); the result is where
    // the user leaves it now.
    virtual DialogPlace runRenameDialog(RenameWalk& walk, DialogPlace place) = 0;
    // The patterns' dialog of Select matching, showing `patterns` at first (the last
    // ones used in this run): the text typed, nullopt when cancelled.
    virtual std::optional<std::string> askPatterns(const std::string& patterns) = 0;
    // False when nobody can answer (no display).
    virtual bool interactive() const = 0;
};

}  // namespace editor
