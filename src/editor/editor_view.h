#pragma once
// What the editor tells a window that shows it: notifications, each after the change
// it announces (listAboutToChange before it). A window follows them and nothing else:
// its member list reloads when the list changes, its command groups are enabled as the
// command state says, its caption and status texts are the ones it is given. It asks
// no question of its own about the archive.
//
// The member list's rows are the editor's (MemberList, member_list.h): row r shows
// MemberList::nameAt(r); after the last member row comes the end marker, which can
// never be selected. A window reports the user's changes of the selection back
// (Editor::selectionChanged), so the command state and the status text follow them.
//
// Notifications may come while a command works, also from inside a question's call;
// a window handles each at once (it may repaint) and never starts a command from one.

#include <string>
#include <vector>

#include "editor/command_state.h"

namespace editor {

// The member list was read again (another archive, none, or an edit).
struct ListChange {
    // False: no archive is open; the list has no rows at all, not even the end marker.
    bool archiveOpen = false;
    // The rows to select now (every other row unselected), in ascending order; they
    // are the program's own selection, not the user's.
    std::vector<int> selectedRows;
    // Where the list stands afterwards.
    enum class Scroll {
        AsReloaded,        // wherever the window's list is after a reload
        KeepFirstVisible,  // the row that was first visible before stays first visible
        Top,               // the first row first visible
    };
    Scroll scroll = Scroll::AsReloaded;
};

// The status bar's two texts: the selection, and the members ("" while no archive is
// open).
struct StatusTexts {
    std::string selection;
    std::string members;
};

class EditorView {
public:
    virtual ~EditorView() = default;

    // The member list is about to be read again: until listChanged, a window reads
    // none of its rows (a Qt model begins its reset here).
    virtual void listAboutToChange() = 0;
    virtual void listChanged(const ListChange& change) = 0;
    // The program's own new selection of the list (Select all, Invert, Select
    // matching): one mark per member row, the selection replaced by the marked rows.
    // The first visible row stays where it is.
    virtual void selectionReplaced(const std::vector<bool>& marks) = 0;
    virtual void commandStateChanged(const CommandState& state) = 0;
    virtual void captionChanged(const std::string& caption) = 0;
    virtual void statusChanged(const StatusTexts& texts) = 0;
    // A passing notice, shown for a while (a status bar's message): what opening an
    // archive did about a save of it that had stopped (finished it, or undid it), said
    // once.
    virtual void noticeShown(const std::string& text) { (void)text; }
    // Every text is in another language from now on (the editor's texts() says which):
    // a window says its controls' texts again. The caption and the status texts
    // follow as their own notifications.
    virtual void languageChanged() {}
};

}  // namespace editor
