// The editor's edits through a scripted window: adding with the replace policy and
// its question, deleting, and renaming through the rename walk; what each leaves
// selected and what it counts as a change.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/ScriptedWindow.h"
#include "editor/renaming.h"
#include "platform/cp932.h"
#include "platform/locked_file.h"
#include "editor/texts.h"

namespace {

using editor::ReplaceChoice;
using editortest::EditorFixture;
using editortest::RenameStep;
using testsupport::Member;

// The names are already in list order, so what a test adds or renames shows up as a shift in
// otherwise known rows. The contents start with "old", so a member replaced by a "new" file can't
// be mistaken for a kept one.
const std::vector<Member> kThree = {{"a.bmp", "old a"}, {"b.bmp", "old b"}, {"c.bmp", "old c"}};

// The bytes of a member as the open table holds it (from its staged file, or "pack").
std::string memberSource(EditorFixture& f, const std::string& name) {
    const archive::TableImage* table = f.editor->document().table();
    const int index = table->findByName(name);
    // A missing member gives a marker of its own, so the caller's comparison fails with readable
    // text and stagedPath isn't asked about a negative index.
    if (index < 0) return "<none>";
    // An empty staged path means the bytes still come from the pack, so the member was kept. A
    // path means an edit put a file in its place, and the contents of that file tell which one.
    const std::string& staged = table->stagedPath(index);
    return staged.empty() ? "pack" : testsupport::readFile(staged);
}

TEST(AddTest, DroppedFilesBecomeMembersSelectedAsOneChange) {
    EditorFixture f;
    f.openArchive(kThree);
    const std::string x = f.file("02!x.bmp", "new x");
    const std::string tbl = f.file("other.tbl", "t");
    f.editor->run([&] { f.editor->dropFiles({x, tbl}); });
    // The part up to the first "!" is dropped; a table file is passed over.
    EXPECT_EQ(f.window.rows(), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp", "x.bmp", "---EOF---"}));
    EXPECT_EQ(f.window.selectedRows(), std::vector<std::string>{"x.bmp"});
    EXPECT_EQ(f.window.lastChange->scroll, editor::ListChange::Scroll::KeepFirstVisible);
    // The trailing spaces are part of the expected text: the fixture speaks Japanese unless told
    // otherwise, and that language's status texts are padded to a width. Trimming them here breaks
    // the comparison.
    EXPECT_EQ(f.window.status.selection, "1 files selected        ");
    EXPECT_EQ(f.window.status.members, "4 total files     ");
    EXPECT_TRUE(f.editor->document().isModified());
    EXPECT_TRUE(f.window.state.save);
    // An add shows its progress after a second, one step per file, named by its file.
    ASSERT_EQ(f.window.progresses.size(), 1u);
    EXPECT_EQ(f.window.progresses[0].title, "ファイルの追加 - MoraPack");
    EXPECT_EQ(f.window.progresses[0].delayMs, 1000);
    // The labels carry the names of the dropped files, so "02!" is still there although the member
    // is x.bmp. The table has its step too: two labels for one new member.
    EXPECT_EQ(f.window.progresses[0].labels, (std::vector<std::string>{"02!x.bmp", "other.tbl"}));
}

// One path is dropped, the folder's own. The members take the bare file names, with no "textures/"
// in front.
TEST(AddTest, AFolderDroppedAloneAddsTheFilesInIt) {
    EditorFixture f;
    platform::makeFolders(f.home.file("textures/"));
    testsupport::writeFile(f.home.file("textures/one.bmp"), "1");
    testsupport::writeFile(f.home.file("textures/two.bmp"), "2");
    f.editor->run([&] { f.editor->dropFiles({f.home.file("textures")}); });
    // No archive was open: a new one takes them.
    EXPECT_TRUE(f.editor->document().isUntitled());
    EXPECT_EQ(f.window.rows(), (std::vector<std::string>{"one.bmp", "two.bmp", "---EOF---"}));
}

TEST(AddTest, ATableDroppedAloneOpensItsPair) {
    EditorFixture f;
    const std::string table = f.home.file("pair.tbl");
    testsupport::writeArchive(table, kThree);
    // The pack half is what gets dropped, yet the document's path is the table's: either half has
    // to lead to the pair. Opening it this way is no edit, so the document stays unmodified.
    f.editor->run([&] { f.editor->dropFiles({f.home.file("pair.pp")}); });
    EXPECT_EQ(f.editor->document().path(), table);
    EXPECT_FALSE(f.editor->document().isModified());
}

// One row of the replace test: the two settings before the add, the scripted answers, and the
// expected outcome. The strings a and b are compared with memberSource, so "pack" means kept and
// "new a" means replaced.
struct ReplaceCase {
    const char* label;
    bool confirm;  // 追加時確認
    bool replace;  // 追加時置換
    // One answer for each question the row expects, in the order asked; a row that expects no
    // question leaves this empty.
    std::vector<editor::ReplaceAnswer> answers;
    // What happened to a.bmp and b.bmp, and the policy afterwards.
    std::string a, b;
    bool confirmAfter, replaceAfter;
    std::size_t questions;
};

// Holds no state of its own: every row builds a fresh EditorFixture in the test body, so settings
// changed by one row can't reach the next.
class ReplacePolicyTest : public ::testing::TestWithParam<ReplaceCase> {};

// Two files named like members are added in one operation.
TEST_P(ReplacePolicyTest, DecidesEachClash) {
    const ReplaceCase& c = GetParam();
    EditorFixture f;
    f.openArchive(kThree);
    f.editor->settings().confirmOnAdd = c.confirm;
    f.editor->settings().replaceOnAdd = c.replace;
    // The answers must be queued before the drop, because the questions come up while it runs.
    for (const editor::ReplaceAnswer& answer : c.answers) f.window.replaceAnswers.push_back(answer);
    const std::string a = f.file("a.bmp", "new a");
    const std::string b = f.file("b.bmp", "new b");
    f.editor->run([&] { f.editor->dropFiles({a, b}); });

    // A name clash is settled by policy or by question; it isn't a failure, so no error box may
    // appear.
    EXPECT_TRUE(f.window.boxes.empty()) << c.label;
    EXPECT_EQ(f.window.replaceQuestions.size(), c.questions) << c.label;
    EXPECT_EQ(memberSource(f, "a.bmp"), c.a) << c.label;
    EXPECT_EQ(memberSource(f, "b.bmp"), c.b) << c.label;
    EXPECT_EQ(f.editor->settings().confirmOnAdd, c.confirmAfter) << c.label;
    EXPECT_EQ(f.editor->settings().replaceOnAdd, c.replaceAfter) << c.label;
    // Even an operation that only kept members counts as a change.
    EXPECT_TRUE(f.editor->document().isModified()) << c.label;
    // Rows that ask nothing have no question to look at and store no dialog place, so these checks
    // apply only when one was asked.
    if (!f.window.replaceQuestions.empty()) {
        EXPECT_EQ(f.window.replaceQuestions[0].memberName, "a.bmp");
        EXPECT_TRUE(f.window.replaceQuestions[0].askAgain);
        // The question stood still the progress's clock.
        EXPECT_GE(f.window.progresses[0].pauses, 1);
        // Each scripted answer carries kLeftAt, so the place the user left the question at must
        // end up in the settings, left as 11 and top as 12.
        EXPECT_EQ(f.editor->settings().askLeft, 11);
        EXPECT_EQ(f.editor->settings().askTop, 12);
    }
}

// Two different numbers, so that a mix-up of left and top shows.
const editor::DialogPlace kLeftAt{11, 12};

// The "all" answers settle the rest of the operation: ReplaceAll for a.bmp also replaces b.bmp,
// with one question. The answer's second field changes the settings only together with such an
// answer. SkipAll with false turns confirm and replace from true, true to false, false, so later
// adds keep members unasked; Skip with false leaves true, false as they were, and b.bmp is still
// asked about.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacePolicyTest,
    ::testing::Values(
        ReplaceCase{"not asked: replace", false, true, {}, "new a", "new b", false, true, 0},
        ReplaceCase{"not asked: keep", false, false, {}, "pack", "pack", false, false, 0},
        ReplaceCase{"replace, then skip", true, true,
                    {{ReplaceChoice::Replace, true, kLeftAt}, {ReplaceChoice::Skip, true, kLeftAt}},
                    "new a", "pack", true, true, 2},
        ReplaceCase{"replace all: asked once", true, true, {{ReplaceChoice::ReplaceAll, true, kLeftAt}},
                    "new a", "new b", true, true, 1},
        ReplaceCase{"skip all, not again: the policy keeps", true, true, {{ReplaceChoice::SkipAll, false, kLeftAt}},
                    "pack", "pack", false, false, 1},
        ReplaceCase{"ticked with a single answer: asked again", true, false,
                    {{ReplaceChoice::Skip, false, kLeftAt}, {ReplaceChoice::Replace, false, kLeftAt}},
                    "pack", "new b", true, false, 2}));

TEST(AddTest, WithoutADisplayThePolicyAnswers) {
    EditorFixture f;
    f.openArchive(kThree);
    f.window.isInteractive = false;
    // With replacing off the member must stay "pack". Were the policy ignored in favour of
    // replacing, memberSource would give "new a".
    f.editor->settings().replaceOnAdd = false;
    const std::string a = f.file("a.bmp", "new a");
    f.editor->run([&] { f.editor->dropFiles({a}); });
    EXPECT_TRUE(f.window.replaceQuestions.empty());
    EXPECT_TRUE(f.window.progresses.empty());
    EXPECT_EQ(memberSource(f, "a.bmp"), "pack");
}

TEST(AddTest, AFileThatCannotBeAddedIsNamedAndStopsTheWalk) {
    EditorFixture f;
    f.openArchive(kThree);
    const std::string first = f.file("first.bmp", "1");
    // The name is valid UTF-8 on disk; it fails only when it has to become a CP932 member name.
    const std::string cannot = f.file("x\xE2\x82\xAC\xE2\x82\xAC.bmp", "2");  // "x€€": no CP932 form
    const std::string last = f.file("last.bmp", "3");
    f.editor->run([&] { f.editor->dropFiles({first, cannot, last}); });
    ASSERT_EQ(f.window.boxes.size(), 1u);
    // The box gives the full path first, then the cause on its own line. The cause is taken from
    // the catalogue, so this check follows a change of its wording.
    EXPECT_EQ(f.window.boxes[0].text,
              cannot + "\r\n" + editor::Texts().failureText(archive::ErrorCode::NameNotShiftJis));
    EXPECT_EQ(f.window.boxes[0].title, "ファイルの追加 - MoraPack");
    // The order of the drop matters: first.bmp was added before the failure and stays, while
    // last.bmp comes after it and is not added.
    EXPECT_EQ(f.window.rows(), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp", "first.bmp", "---EOF---"}));
}

TEST(AddTest, CancelKeepsTheFilesStagedSoFar) {
    EditorFixture f;
    f.openArchive(kThree);
    // Step 1 is the second file: one.bmp has been taken by then and two.bmp has not. The user
    // asked for the stop, so no box reports it.
    f.window.cancelAtStep = 1;
    const std::string one = f.file("one.bmp", "1");
    const std::string two = f.file("two.bmp", "2");
    f.editor->run([&] { f.editor->dropFiles({one, two}); });
    EXPECT_TRUE(f.window.boxes.empty());
    EXPECT_EQ(f.window.selectedRows(), std::vector<std::string>{"one.bmp"});
}

TEST(DeleteTest, TheSelectedMembersGoAndTheLastOneLeavesNothingToSave) {
    EditorFixture f;
    f.openArchive(kThree);
    f.window.selectNames({"a.bmp", "c.bmp"});
    f.editor->run([&] { f.editor->deleteSelected(f.window.selection); });
    EXPECT_EQ(f.window.rows(), (std::vector<std::string>{"b.bmp", "---EOF---"}));
    EXPECT_EQ(f.window.status.selection, "0 files selected        ");
    EXPECT_TRUE(f.editor->document().isModified());
    EXPECT_FALSE(f.window.state.selectedMembers);
    // Nothing selected: nothing happens.
    const int reloads = f.window.listReloads;
    f.editor->run([&] { f.editor->deleteSelected(f.window.selection); });
    EXPECT_EQ(f.window.listReloads, reloads);

    f.window.selectNames({"b.bmp"});
    f.editor->run([&] { f.editor->deleteSelected(f.window.selection); });
    // The first delete had set the modified flag; removing the last member must clear it again, as
    // an empty archive has nothing to write. Save and Save As go off with it.
    EXPECT_FALSE(f.editor->document().isModified());
    EXPECT_FALSE(f.window.state.save);
    EXPECT_FALSE(f.window.state.saveAs);
    EXPECT_EQ(f.window.rows(), std::vector<std::string>{"---EOF---"});
}

TEST(RenameTest, TheWalkRenamesWhatWasConfirmedAndSelectsTheNewNames) {
    EditorFixture f;
    f.openArchive(kThree);
    f.editor->settings().renameLeft = -3;
    f.editor->settings().renameTop = 40;
    f.window.selectNames({"a.bmp", "b.bmp", "c.bmp"});
    // One step for each selected member, in row order: a.bmp becomes z.bmp, b.bmp is skipped,
    // c.bmp becomes 漢字.bmp. The rows are sorted anew afterwards, which puts b.bmp first.
    f.window.renameScripts.push_back({{RenameStep::Button::Ok, "z.bmp"},
                                      {RenameStep::Button::Skip, ""},
                                      {RenameStep::Button::Ok, "漢字.bmp"}});
    f.editor->run([&] { f.editor->renameSelected(f.window.selection); });

    EXPECT_EQ(f.window.renameLabels,
              (std::vector<std::string>{"1個目のファイルのリネーム\u3000残り2個", "2個目のファイルのリネーム\u3000残り1個",
                                        "3個目のファイルのリネーム\u3000残り0個"}));
    EXPECT_EQ(f.window.rows(), (std::vector<std::string>{"b.bmp", "z.bmp", "漢字.bmp", "---EOF---"}));
    // The member left unchanged is selected under its old name.
    EXPECT_EQ(f.window.selectedRows(), (std::vector<std::string>{"b.bmp", "z.bmp", "漢字.bmp"}));
    EXPECT_TRUE(f.editor->document().isModified());
    // The dialog came back where it was left, and is kept where the user left it now.
    EXPECT_EQ(f.window.renamePlaceShown.left, -3);
    EXPECT_EQ(f.window.renamePlaceShown.top, 40);
    // The scripted window reports 5 and 6 as its closing place. They differ from the -3 and 40 set
    // above, so old values left standing would fail.
    EXPECT_EQ(f.editor->settings().renameLeft, 5);
    EXPECT_EQ(f.editor->settings().renameTop, 6);
}

TEST(RenameTest, CancelAndAWalkWithoutANewNameChangeNothing) {
    EditorFixture f;
    f.openArchive(kThree);
    f.window.selectNames({"a.bmp", "b.bmp"});
    // Each call of renameSelected uses up one script. Here q.bmp is confirmed, but the Cancel on
    // the second member throws that name away too.
    f.window.renameScripts.push_back({{RenameStep::Button::Ok, "q.bmp"}, {RenameStep::Button::Cancel, ""}});
    // Confirming a.bmp for a.bmp is no new name, so the Stop that follows has nothing to apply.
    f.window.renameScripts.push_back({{RenameStep::Button::Ok, "a.bmp"}, {RenameStep::Button::Stop, ""}});
    f.editor->run([&] { f.editor->renameSelected(f.window.selection); });
    f.editor->run([&] { f.editor->renameSelected(f.window.selection); });
    EXPECT_EQ(f.window.rows(), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp", "---EOF---"}));
    EXPECT_FALSE(f.editor->document().isModified());
    EXPECT_TRUE(f.window.boxes.empty());
}

// The walk on its own: what each step does and says.
class RenameWalkTest : public ::testing::Test {
protected:
    // The walk reports its refusals to this window. googletest makes a new fixture for each test,
    // so the boxes start empty and can be counted from one.
    editortest::ScriptedWindow window;
    editor::Texts texts;
};

TEST_F(RenameWalkTest, ANameAnotherMemberHasIsRefusedWithoutRegardToLetterCase) {
    // The first list holds the members to rename, the second the names of those that stay. A name
    // in the second list is taken for good; one in the first can become free during the walk.
    editor::RenameWalk walk({"a.bmp", "b.bmp"}, {"c.bmp"}, window, texts);
    EXPECT_EQ(walk.confirm("C.BMP"), editor::RenameWalk::Next::StayOnMember);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text,
              "C.BMP の名前を変更できません。指定されたファイル名は既に存在します。別の名前を指定してください。");
    EXPECT_EQ(window.boxes[0].title, "ファイル名の変更のエラー");
    EXPECT_EQ(walk.current(), 0);
    EXPECT_EQ(walk.confirm(""), editor::RenameWalk::Next::StayOnMember);
    EXPECT_EQ(window.boxes.back().text, "無名に変更する事はできません。名前を指定してください。");
    // The first member's new name is taken for the second: it must be renamed.
    EXPECT_EQ(walk.confirm("b.bmp"), editor::RenameWalk::Next::ShowMember);
    // Skipping would leave the second member as b.bmp beside the first one's new b.bmp. Stopping
    // would do the same, so both are refused with a box.
    EXPECT_EQ(walk.skip(), editor::RenameWalk::Next::StayOnMember);
    EXPECT_EQ(window.boxes.back().title, "ファイル名の変更スキップのエラー - MoraPack");
    EXPECT_EQ(walk.stop(), editor::RenameWalk::Next::ShowMember);
    EXPECT_EQ(window.boxes.back().title, "ファイル名の変更中止のエラー - MoraPack");
    // The first member has given up a.bmp, so the second may take it: two members can swap names
    // within one walk.
    EXPECT_EQ(walk.confirm("a.bmp"), editor::RenameWalk::Next::Close);
    EXPECT_TRUE(walk.accepted());
    EXPECT_EQ(walk.newNames(), (std::vector<std::string>{"b.bmp", "a.bmp"}));
}

TEST_F(RenameWalkTest, ATextWithoutACp932FormIsRefused) {
    editor::RenameWalk walk({"a.bmp"}, {}, window, texts);
    EXPECT_EQ(walk.confirm("x\xE2\x82\xAC.bmp"), editor::RenameWalk::Next::StayOnMember);
    EXPECT_EQ(window.boxes.back().text, "x\xE2\x82\xAC.bmp の名前はShift-JISで表せません。別の名前を指定してください。");
}

TEST_F(RenameWalkTest, AnUndecodableNameKeepsItsBytesWhileItsTextStands) {
    const std::string odd = "a\x80.bmp";  // 0x80 is no CP932 character
    editor::RenameWalk walk({odd}, {}, window, texts);
    // The byte that can't be decoded is shown as the four characters \x80, and bytesOf must turn
    // the unchanged text back into the original byte.
    EXPECT_EQ(walk.shownName(), "a\\x80.bmp");
    EXPECT_EQ(walk.bytesOf(walk.shownName()), odd);
    EXPECT_EQ(walk.confirm(walk.shownName()), editor::RenameWalk::Next::Close);
    // Given back unchanged: nothing to write.
    EXPECT_FALSE(walk.accepted());
    // An empty entry stands for a member without a new name. It can't be confused with a real one,
    // since confirm refuses an empty text.
    EXPECT_EQ(walk.newNames(), std::vector<std::string>{""});
}

struct CaretCase {
    const char* typed;
    const char* before;
};

// The parameter comes in through WithParamInterface because RenameWalkTest already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class CaretTest : public RenameWalkTest, public ::testing::WithParamInterface<CaretCase> {};

TEST_P(CaretTest, GoesBeforeTheExtension) {
    editor::RenameWalk walk({"old.bmp"}, {}, window, texts);
    EXPECT_EQ(walk.textBeforeExtension(GetParam().typed), GetParam().before);
}

// The last dot counts, so "a.b.tga" gives "a.b", but a dot before a backslash belongs to a folder,
// so "dir.x\file" stays whole. 表 is here because its second CP932 byte equals a backslash and must
// not be read as a separator.
INSTANTIATE_TEST_SUITE_P(Cases, CaretTest,
                         ::testing::Values(CaretCase{"name.bmp", "name"}, CaretCase{"a.b.tga", "a.b"},
                                           CaretCase{"noext", "noext"}, CaretCase{"dir.x\\file", "dir.x\\file"},
                                           CaretCase{"d:a.x", "d:a"}, CaretCase{"表.txt", "表"},
                                           // No CP932 form: the same rule on its characters.
                                           CaretCase{"x\xE2\x82\xAC.wav", "x\xE2\x82\xAC"}));

// The length is that of the CP932 form, not of the UTF-8 text passed in: 漢字 is six bytes in UTF-8
// and counts 4.
TEST(RenameWalkLength, CountsCp932BytesAndTwoForWhatItCannotHold) {
    EXPECT_EQ(editor::RenameWalk::cp932Length("abc"), 3u);
    EXPECT_EQ(editor::RenameWalk::cp932Length("漢字"), 4u);
    EXPECT_EQ(editor::RenameWalk::cp932Length("ｱ"), 1u);  // half-width katakana
    // One for the letter and two for the euro sign, which CP932 lacks: 1 + 2 = 3.
    EXPECT_EQ(editor::RenameWalk::cp932Length("a\xE2\x82\xAC"), 3u);
}

}  // namespace
