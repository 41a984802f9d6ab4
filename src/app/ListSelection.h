#pragma once
// The member list's selection as the editor takes and gives it: one mark per member
// row, read from and written to the view's selection in one pass.

#include <vector>

class MemberListView;

// One mark per member line of the list (the end marker has none): true where the
// line is selected. Reads the selection's ranges once instead of asking line by line,
// which costs a walk over all ranges per line.
std::vector<bool> selectedLineMarks(const MemberListView& list);

// Selected member lines, counted from the selection's ranges.
int selectedMemberCount(const MemberListView& list);

// Replaces the list's selection by the lines marked true (one mark per line, from the
// first), as the program's own change: the list's click handler does not see it. The
// first visible line stays and the list repaints once.
void replaceLineSelection(MemberListView& list, const std::vector<bool>& marks);
