// Which command groups a window enables, as one function of the archive's state and
// whether members are selected.

#include <gtest/gtest.h>

#include "editor/command_state.h"

namespace {

using editor::CommandState;
using editor::DocumentState;

// One row of the table: the two arguments of commandStateFor and the eight flags it must return.
// The rows fill both structs by position and with nothing but bools, so a field inserted or moved
// in either struct changes what every row says while the braces still compile. An expected {}
// leaves all eight flags off.
struct StateCase {
    const char* label;
    DocumentState document;
    // Without an archive this must count for nothing: the row with a stale selection passes true
    // and still expects every group off.
    bool selection;
    // save, saveAs, exportList, add, selectedMembers, close, selection, memberList
    CommandState expected;
};

class CommandStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(CommandStateTest, FollowsTheArchiveAndTheSelection) {
    const StateCase& c = GetParam();
    // The comparison goes through operator== inside EXPECT_TRUE, so a failure prints no flags; the
    // label is what tells which row broke.
    EXPECT_TRUE(editor::commandStateFor(c.document, c.selection) == c.expected) << c.label;
}

// DocumentState: open, hasMembers, modified, saveOffered, membersAsOpened.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandStateTest,
    ::testing::Values(
        StateCase{"no archive", {false, false, false, false, false}, false, {}},
        StateCase{"no archive, a stale selection", {false, false, false, false, false}, true, {}},
        StateCase{"new and empty", {true, false, false, false, false}, false,
                  {false, false, false, true, false, true, false, true}},
        StateCase{"opened, unchanged", {true, true, false, false, true}, false,
                  {false, true, true, true, false, true, true, true}},
        StateCase{"opened empty: Save as and the list stay", {true, false, false, false, true}, false,
                  {false, true, true, true, false, true, false, true}},
        StateCase{"changed, members selected", {true, true, true, false, false}, true,
                  {true, true, true, true, true, true, true, true}},
        StateCase{"the last member deleted: nothing to save", {true, false, false, false, false}, false,
                  {false, false, false, true, false, true, false, true}},
        StateCase{"a command line's archive: Save offered unchanged", {true, true, false, true, false}, false,
                  {true, true, true, true, false, true, true, true}}));

}  // namespace
