/*
 * Works out afresh which commands are enabled from the archive's state and the selection, and
 * compares two such results.
 */
#include "editor/command_state.h"

namespace editor {

CommandState commandStateFor(const DocumentState& document, bool hasSelection) {
    CommandState state;
    if (!document.open) return state;
    state.add = state.close = state.memberList = true;
    // Deleting the last member leaves nothing to save: the archive is then unmodified.
    state.save = document.modified || document.saveOffered;
    // An archive opened empty and not edited since gets these two, while selection below stays
    // false.
    state.saveAs = state.exportList = document.hasMembers || document.membersAsOpened;
    state.selection = document.hasMembers;
    state.selectedMembers = hasSelection;
    return state;
}

bool CommandState::operator==(const CommandState& other) const {
    // A field added to CommandState must join this chain, or states differing only there compare
    // equal.
    return save == other.save && saveAs == other.saveAs && exportList == other.exportList && add == other.add &&
           selectedMembers == other.selectedMembers && close == other.close && selection == other.selection &&
           memberList == other.memberList;
}

}  // namespace editor
