#pragma once
// Which of a window's commands are available, as one function of what the open archive
// is and whether members are selected: nothing remembers how the window got there, so
// every path to the same state shows the same commands, in every window.

namespace editor {

// The open archive as the commands see it.
struct DocumentState {
    bool open = false;
    bool hasMembers = false;
    // Changes no save has written yet.
    bool modified = false;
    // The command line handed over an archive with members: Save stays offered for it,
    // changed or not, until the archive is saved or its members change.
    bool saveOffered = false;
    // An archive opened by the user whose members have not changed since: it can be
    // saved under another name and its list exported even when it has no members.
    bool membersAsOpened = false;
};

// The command groups, each enabled or not.
struct CommandState {
    bool save = false;
    bool saveAs = false;
    bool exportList = false;
    bool add = false;
    // Rename, Delete and Extract: they work on the selected members.
    bool selectedMembers = false;
    bool close = false;
    // Select all, Invert and Select matching.
    bool selection = false;
    // The member list takes clicks and keys.
    bool memberList = false;

    bool operator==(const CommandState& other) const;
    bool operator!=(const CommandState& other) const { return !(*this == other); }
};

CommandState commandStateFor(const DocumentState& document, bool hasSelection);

}  // namespace editor
