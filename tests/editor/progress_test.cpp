// The progress of the commands that copy: it counts bytes, steps within one large
// member (so the window repaints and Cancel works there), and a Cancel pressed in the
// middle of a member's copy leaves what each command promises.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/ScriptedWindow.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace {

using editortest::EditorFixture;
using testsupport::Member;

// Larger than three pieces of a copy (a megabyte each), so that a copy steps in
// between.
const std::string kLarge(3 * 1024 * 1024 + 12345, 'L');

enum class Command { Save, Add, Extract, DragOut };

struct Case {
    const char* name;
    Command command;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Runs the command over an archive whose one large member comes from a file, then
// says whether a second one did what it should.
class LargeMemberProgress : public ::testing::TestWithParam<Case> {
protected:
    // The archive open, with the large member staged (Save) or in its pack.
    void openWithTheLargeMember(EditorFixture& f) {
        if (GetParam().command == Command::Save) {
            f.openArchive({{"small.bin", "s"}});
            const std::string file = f.file("large.bin", kLarge);
            f.editor->run([&] { f.editor->dropFiles({file}); });
            f.window.progresses.clear();
        } else if (GetParam().command == Command::Add) {
            f.openArchive({{"small.bin", "s"}});
            f.file("large.bin", kLarge);
        } else {
            f.openArchive({{"large.bin", kLarge}, {"small.bin", "s"}});
            f.window.selectNames({"large.bin"});
        }
    }

    // Runs the command as a user starts it.
    void run(EditorFixture& f) {
        switch (GetParam().command) {
        case Command::Save: f.editor->run([&] { f.editor->save(); }); break;
        case Command::Add:
            f.window.openAnswers.push_back({f.home.file("large.bin")});
            f.editor->run([&] { f.editor->addFromDialog(); });
            break;
        case Command::Extract:
            f.window.folderAnswers.push_back(f.home.file("out"));
            f.editor->run([&] { f.editor->extractSelected(f.window.selection); });
            break;
        case Command::DragOut:
            dragged_ = f.editor->prepareDragOut(f.window.selection, dragFiles_);
            break;
        }
    }

    bool dragged_ = false;
    editor::DragOutFiles dragFiles_;
};

TEST_P(LargeMemberProgress, CountsBytesAndStepsWithinOneMember) {
    EditorFixture f;
    openWithTheLargeMember(f);
    run(f);
    ASSERT_EQ(f.window.progresses.size(), 1u);
    const auto& progress = f.window.progresses[0];
    // The total is bytes: the new pack's (the small member's one byte with the large
    // one's), or the file's or member's and one for it.
    EXPECT_EQ(progress.total, kLarge.size() + 1);
    EXPECT_TRUE(std::is_sorted(progress.done.begin(), progress.done.end()));
    EXPECT_LE(progress.done.back(), progress.total);
    // Steps between the large member's first and last byte: the copy stepped within it.
    const auto within = std::count_if(progress.done.begin(), progress.done.end(), [](std::uint64_t done) {
        return done > 1 && done < kLarge.size();
    });
    EXPECT_GE(within, 3) << "steps: " << progress.done.size();
    EXPECT_TRUE(f.window.boxes.empty());
    if (GetParam().command == Command::DragOut) {
        EXPECT_TRUE(dragged_);
    }
}

TEST_P(LargeMemberProgress, CancelWithinTheMemberLeavesWhatWasThere) {
    EditorFixture f;
    openWithTheLargeMember(f);
    const std::vector<std::string> folderBefore = platform::listFolder(f.home.folder() + "/");
    const std::string tableBefore = testsupport::readFile(f.home.file("arc.tbl"));
    const std::string stagingBefore = [&] {
        std::string names;
        for (const std::string& name : platform::listFolder(f.home.file("Temp/"))) names += name + ";";
        return names;
    }();
    // Cancel at the second step that comes within the member's copy.
    f.window.cancelAtStep = GetParam().command == Command::Save ? 1 : 2;
    run(f);
    ASSERT_EQ(f.window.progresses.size(), 1u);
    const auto& progress = f.window.progresses[0];
    ASSERT_GT(progress.done.back(), 0u);
    ASSERT_LT(progress.done.back(), kLarge.size()) << "cancelled only after the member";
    EXPECT_TRUE(f.window.boxes.empty());
    EXPECT_FALSE(f.editor->busy());

    switch (GetParam().command) {
    case Command::Save:
        // The pair on disk as it was, the archive still modified, the staged file kept.
        EXPECT_EQ(testsupport::readFile(f.home.file("arc.tbl")), tableBefore);
        EXPECT_EQ(platform::listFolder(f.home.folder() + "/"), folderBefore);
        EXPECT_TRUE(f.editor->document().isModified());
        EXPECT_EQ(f.editor->list().memberCount(), 2);
        break;
    case Command::Add:
        // The archive as it was before that file: no member, no staged file.
        EXPECT_EQ(f.editor->list().memberCount(), 1);
        EXPECT_FALSE(f.editor->document().isModified());
        EXPECT_TRUE(platform::listFolder(f.home.file("Temp/")).empty());
        break;
    case Command::Extract:
        // No file of the member, not even a part of one.
        EXPECT_TRUE(platform::listFolder(f.home.file("out/")).empty());
        break;
    case Command::DragOut:
        EXPECT_FALSE(dragged_);
        EXPECT_TRUE(dragFiles_.folder.empty());
        {
            std::string names;
            for (const std::string& name : platform::listFolder(f.home.file("Temp/"))) names += name + ";";
            EXPECT_EQ(names, stagingBefore);
        }
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, LargeMemberProgress,
                         ::testing::Values(Case{"Save", Command::Save}, Case{"Add", Command::Add},
                                           Case{"Extract", Command::Extract}, Case{"DragOut", Command::DragOut}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
