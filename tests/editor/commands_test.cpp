// The editor's other commands through a scripted window: the selection commands,
// Extract and a drag's files, the list export, and the command line's run.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "editor/ScriptedWindow.h"
#include "editor/command_line.h"
#include "platform/fault_injection.h"
#include "platform/cp932.h"
#include "platform/locked_file.h"
#include "platform/paths.h"
#include "editor/texts.h"

namespace {

using editor::Answer;
using editortest::EditorFixture;
using testsupport::Member;

// Archives hold their member names in CP932, while the window's rows are compared as UTF-8. A name
// beyond ASCII must therefore pass through here before it goes into a fixture, and is expected
// back in its UTF-8 spelling.
std::string cp932(const char* utf8) { return platform::utf8ToCp932(utf8).value(); }

// Mixed letter case, a name without an extension and a full-width name, so that each pattern below
// has something it must catch and something it must pass over. The tests count on these six: a
// member added here changes the expected selections and the status text.
const std::vector<Member> kNames = {{"chr001_face.bmp", "1"}, {"CHR002_BODY.TGA", "2"}, {"se01.wav", "3"},
                                    {"SE02.WAV", "4"},        {"readme", "5"},          {cp932("Ｓｅ０３.wav"), "6"}};

TEST(SelectionTest, SelectAllAndInvertTakeMemberRowsOnly) {
    EditorFixture f;
    f.openArchive(kNames);
    f.editor->run([&] { f.editor->selectAll(); });
    // Six flags for six members: the list's closing ---EOF--- row is not among them.
    EXPECT_EQ(f.window.selection, std::vector<bool>(6, true));
    // The blanks at the end belong to the status text.
    EXPECT_EQ(f.window.status.selection, "6 files selected        ");
    // Two of the six are selected, so the inversion must leave exactly the other four, in the
    // list's order and not in the order of kNames.
    f.window.selectNames({"readme", "se01.wav"});
    f.editor->run([&] { f.editor->invertSelection(f.window.selection); });
    EXPECT_EQ(f.window.selectedRows(),
              (std::vector<std::string>{"chr001_face.bmp", "CHR002_BODY.TGA", "SE02.WAV", "Ｓｅ０３.wav"}));
}

// What is typed in the pattern dialog and the whole selection afterwards, which includes the row
// selected beforehand.
struct MatchCase {
    const char* label;
    const char* typed;
    std::vector<std::string> selected;  // UTF-8, in the list's order
};

class SelectMatchingTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(SelectMatchingTest, AddsTheMatchingMembersToTheSelection) {
    const MatchCase& c = GetParam();
    EditorFixture f;
    f.openArchive(kNames);
    // Selected before the command and matched by none of the patterns. It is still expected in
    // every case, which shows that matching adds to a selection and does not replace it.
    f.window.selectNames({"readme"});
    f.window.patternAnswers.push_back(std::string(c.typed));
    f.editor->run([&] { f.editor->selectMatching(f.window.selection); });
    std::vector<std::string> expected = c.selected;
    EXPECT_EQ(f.window.selectedRows(), expected) << c.label;
}

// Letter case does not count, as in the list's order; full-width letters fold too.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectMatchingTest,
    ::testing::Values(MatchCase{"an extension in any letter case", "*.wav",
                                {"readme", "se01.wav", "SE02.WAV", "Ｓｅ０３.wav"}},
                      MatchCase{"several, blanks around them", "  chr00?_* ;  ; *.TGA ",
                                {"chr001_face.bmp", "CHR002_BODY.TGA", "readme"}},
                      MatchCase{"a full-width pattern and blank", "\xE3\x80\x80ｓｅ*\xE3\x80\x80",
                                {"readme", "Ｓｅ０３.wav"}},
                      MatchCase{"nothing but separators", " ; ", {"readme"}},
                      MatchCase{"a whole name only", "se0", {"readme"}}));

TEST(SelectionTest, SelectMatchingOffersTheLastPatternsAndCancelChangesNothing) {
    EditorFixture f;
    f.openArchive(kNames);
    // One answer for each dialog: a pattern first, then nullopt for Cancel.
    f.window.patternAnswers = {std::string("*.bmp"), std::nullopt};
    f.editor->run([&] { f.editor->selectMatching(f.window.selection); });
    // Emptied so that a cancelled dialog that applied the old pattern anyway would show:
    // chr001_face.bmp would come back.
    f.window.selectNames({});
    f.editor->run([&] { f.editor->selectMatching(f.window.selection); });
    EXPECT_EQ(f.window.patternDialogs, (std::vector<std::string>{"", "*.bmp"}));
    EXPECT_EQ(f.window.selectedRows(), std::vector<std::string>{});
    // Without a display nothing is asked.
    f.window.isInteractive = false;
    f.editor->run([&] { f.editor->selectMatching(f.window.selection); });
    // Still the two dialogs from before: the third call returned without opening one.
    EXPECT_EQ(f.window.patternDialogs.size(), 2u);
}

TEST(ExtractTest, WritesTheSelectedMembersAndAsksBeforeReplacingAFile) {
    EditorFixture f;
    f.openArchive({{"a.bmp", "AAA"}, {"b.bmp", "BBB"}, {"c.bmp", "CCC"}});
    const std::string out = f.home.file("out/");
    platform::makeFolders(out);
    testsupport::writeFile(out + "b.bmp", "kept");
    testsupport::writeFile(out + "c.bmp", "kept");
    f.window.selectNames({"a.bmp", "b.bmp", "c.bmp"});
    f.window.folderAnswers.push_back(f.home.file("out"));
    // The answers are taken in order, and only members whose file exists ask for one. a.bmp is new
    // and asks nothing, No keeps b.bmp, and Yes replaces c.bmp.
    f.window.answers = {Answer::No, Answer::Yes};
    f.editor->run([&] { f.editor->extractSelected(f.window.selection); });

    EXPECT_EQ(f.window.folderDialogs, std::vector<std::string>{"Extract to folder"});
    ASSERT_EQ(f.window.boxes.size(), 2u);
    EXPECT_EQ(f.window.boxes[0].text, out + "b.bmp は既に存在します。\n置き換えますか？");
    EXPECT_EQ(f.window.boxes[0].buttons, editor::Buttons::YesNoAll);
    EXPECT_EQ(testsupport::readFile(out + "a.bmp"), "AAA");
    EXPECT_EQ(testsupport::readFile(out + "b.bmp"), "kept");
    EXPECT_EQ(testsupport::readFile(out + "c.bmp"), "CCC");
    ASSERT_EQ(f.window.progresses.size(), 1u);
    EXPECT_EQ(f.window.progresses[0].delayMs, 500);
    EXPECT_EQ(f.window.progresses[0].labels, (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
    // As many pauses as questions: the progress stands still while a box waits for its answer.
    EXPECT_EQ(f.window.progresses[0].pauses, 2);

    // The next extraction starts in the folder of the last one.
    f.window.folderAnswers.push_back("");
    f.editor->run([&] { f.editor->extractSelected(f.window.selection); });
    EXPECT_EQ(f.window.folderDialogs.size(), 2u);
}

TEST(ExtractTest, MembersThatCannotBeWrittenAreListed) {
    EditorFixture f;
    const std::string table = f.openArchive({{"a.bmp", "AAA"}, {"b.bmp", "BBB"}});
    // Another program saved the archive anew: its members moved in the pack.
    testsupport::writeArchive(table, {{"a.bmp", "AAA"}, {"b.bmp", "BBB"}}, "L");
    // The editor still holds the table it read before the archive was written again, so both
    // members are refused with SourceChanged instead of being cut from the wrong place in the
    // pack.
    f.window.selectNames({"a.bmp", "b.bmp"});
    f.window.folderAnswers.push_back(f.home.file("out2"));
    f.editor->run([&] { f.editor->extractSelected(f.window.selection); });
    // The failures are gathered into one box with a line for each member; a failed member does not
    // stop the next one.
    ASSERT_EQ(f.window.boxes.size(), 1u);
    const std::string refused = editor::Texts().failureText({archive::ErrorCode::SourceChanged, archive::Operation::ExtractFile});
    EXPECT_EQ(f.window.boxes[0].text,
              "次のメンバーは取り出せませんでした。\na.bmp: " + refused + "\nb.bmp: " + refused);
    EXPECT_EQ(f.window.boxes[0].title, "ファイルの取り出し - MoraPack");
}

TEST(ExtractTest, ABoxCountsTheFailuresPastTwenty) {
    // With 23 failures, m0 to m19 get a line each and the last line counts the remaining 3.
    std::vector<archive::ExtractReport::Failed> failed;
    for (int i = 0; i < 23; ++i)
        failed.push_back({"m" + std::to_string(i), {archive::ErrorCode::ExtractCreate, archive::Operation::ExtractFile}});
    const std::string text = editor::notExtractedText(editor::Texts(), failed);
    // The line break before the name and the colon after it tie the search to one whole line of
    // the box.
    EXPECT_NE(text.find("\nm19: "), std::string::npos);
    EXPECT_EQ(text.find("\nm20: "), std::string::npos);
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "ほか 3 件");
}

TEST(DragOutTest, WritesEveryMemberBeforeTheDragTwoOfOneNameBoth) {
    EditorFixture f;
    f.openArchive({{"a.bmp", "lower"}, {"A.BMP", "upper"}, {"dir\\evil.txt", "evil"}});
    f.window.selectNames({"a.bmp", "A.BMP", "dir\\evil.txt"});
    editor::DragOutFiles files;
    ASSERT_TRUE(f.editor->prepareDragOut(f.window.selection, files));
    EXPECT_TRUE(f.window.boxes.empty());
    // No question may come while the button is held: a clash is written beside.
    EXPECT_EQ(files.files.size(), 3u);
    std::vector<std::string> names;
    for (const std::string& file : files.files) {
        // rfind with position 0 is a test for a prefix: each file must lie in the drag's own
        // folder, whose length is then cut off to leave the bare name.
        EXPECT_EQ(file.rfind(files.folder, 0), 0u);
        names.push_back(file.substr(files.folder.size()));
    }
    // The order is that of the bytes, capitals before small letters, and serves only the
    // comparison. The backslash in the third name has become an underscore, so the member lands in
    // the folder itself and not in a subfolder.
    std::sort(names.begin(), names.end());
    // In the list's order: A.BMP comes first, a.bmp goes beside it.
    EXPECT_EQ(names, (std::vector<std::string>{"A.BMP", "a (2).bmp", "dir_evil.txt"}));
    struct stat info {};
    ASSERT_EQ(::stat(files.folder.c_str(), &info), 0);
    // Only the user's own account may enter the folder or list it.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A drag nobody took leaves nothing; a dropped one stays until the editor ends.
    f.editor->finishDragOut(files, false);
    EXPECT_FALSE(platform::folderExists(files.folder));
    // The same struct is used again: a second preparation must fill in a new folder, since the
    // first is gone.
    ASSERT_TRUE(f.editor->prepareDragOut(f.window.selection, files));
    f.editor->finishDragOut(files, true);
    EXPECT_TRUE(platform::folderExists(files.folder));
    // Ending the editor removes the folder of the finished drop. The fixture's editor is null from
    // here on, so nothing may call it afterwards; the path is still valid because the test owns
    // the struct.
    f.editor.reset();
    EXPECT_FALSE(platform::folderExists(files.folder));
}

TEST(DragOutTest, NoBoxBeforeTheReleaseAndMoreThanADragCarriesIsNoDrag) {
    struct Case {
        const char* name;
        std::vector<testsupport::Member> members;
        bool movePackAway;
        std::string toldAtRelease;
    };
    // Half the limit for each of two members, with one byte more in the second: either alone would
    // fit, and together they are a single byte over.
    const std::string half(std::size_t(editor::kDragOutLimit / 2), 'h');
    const Case cases[] = {
        // Together more than a drag writes while the button is held.
        {"too large", {{"a.bin", half}, {"b.bin", half + "x"}}, false,
         "ドラッグで取り出せるのは合わせて 64 MB までです。"},
        // The pack moved away: no member can be written.
        {"pack moved away", {{"a.bin", "A"}, {"b.bin", "B"}}, true, "次のメンバーは取り出せませんでした。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f;
        const std::string table = f.openArchive(c.members);
        if (c.movePackAway) {
            // The last four characters, ".tbl", give way to ".pp", which names the pack beside the
            // table: arc.tbl has arc.pp. The table stays, and the archive is already open.
            ASSERT_EQ(std::rename((table.substr(0, table.size() - 4) + ".pp").c_str(), f.home.file("moved.pp").c_str()), 0);
        }
        f.window.selectNames({"a.bin", "b.bin"});
        editor::DragOutFiles files;
        // A refused drag returns false, names no folder and leaves nothing under Temp. What went
        // wrong is kept in the struct, because a box may not open while the button is held.
        EXPECT_FALSE(f.editor->prepareDragOut(f.window.selection, files));
        EXPECT_TRUE(files.folder.empty());
        EXPECT_TRUE(f.window.boxes.empty());
        EXPECT_TRUE(f.window.progresses.size() <= 1);
        EXPECT_TRUE(platform::listFolder(f.home.file("Temp/")).empty());
        // Once the button is released.
        f.editor->tellNotWritten(files);
        ASSERT_EQ(f.window.boxes.size(), 1u);
        // Only the beginning is compared: after its first line, the box about a missing pack goes
        // on with the members.
        EXPECT_EQ(f.window.boxes[0].text.rfind(c.toldAtRelease, 0), 0u) << f.window.boxes[0].text;
    }
}

TEST(DragOutTest, CancelLeavesNothingAndNothingSelectedDragsNothing) {
    EditorFixture f;
    f.openArchive({{"a.bmp", "A"}, {"b.bmp", "B"}});
    editor::DragOutFiles files;
    // Nothing is selected yet, so there is nothing to drag; this is refused before the cancelled
    // run below.
    EXPECT_FALSE(f.editor->prepareDragOut(f.window.selection, files));
    f.window.selectNames({"a.bmp", "b.bmp"});
    f.window.cancelAtStep = 1;
    EXPECT_FALSE(f.editor->prepareDragOut(f.window.selection, files));
    EXPECT_TRUE(files.folder.empty());
    EXPECT_EQ(platform::listFolder(f.home.file("Temp/")).size(), 0u);
}

TEST(ListExportTest, WritesTheListAndRefusesAnArchivesFiles) {
    EditorFixture f;
    const std::string table = f.openArchive({{"a.bmp", "AAA"}, {"b.bmp", "BB"}}, "lists.tbl");
    // The first export aims at the archive's own table, the second at a free name. Each takes one
    // Yes from the answers below, for the question the save dialog's check asks about the file.
    f.window.saveAnswers = {table, f.home.file("list.tbl")};
    f.window.answers = {Answer::Yes, Answer::Yes};
    f.editor->run([&] { f.editor->exportList(); });
    // Over its own table: refused before anything is written.
    ASSERT_EQ(f.window.boxes.size(), 2u);
    EXPECT_EQ(f.window.boxes[1].text, editor::Texts().failureText(archive::ErrorCode::ListOverOpenArchive));
    // The table can still be read with both members, so the refusal came before the file was
    // touched.
    EXPECT_EQ(testsupport::readArchive(table).size(), 2u);
    EXPECT_EQ(f.window.fileDialogs.back().title, "WendoEdit用List Save file  ");
    EXPECT_EQ(f.window.fileDialogs.back().initialPath, f.home.folder() + "lists.tbl");

    f.window.boxes.clear();
    f.editor->run([&] { f.editor->exportList(); });
    // Each line holds name, offset, size and table, and ends in CR LF. a.bmp starts at 0 with 3
    // bytes, so b.bmp starts at 3 with its 2.
    EXPECT_EQ(testsupport::readFile(f.home.file("list.tbl")), "a.bmp,0,3,lists.tbl\r\nb.bmp,3,2,lists.tbl\r\n");
    EXPECT_EQ(f.editor->settings().listFolder, f.home.folder());
}

// A list that a full disk cannot take: the box says that the disk is full.
TEST(ListExportTest, AFullDiskIsToldAsSuch) {
    EditorFixture f;
    f.openArchive({{"a.bmp", "AAA"}});
    f.window.saveAnswers = {f.home.file("list.tbl")};
    f.window.answers = {Answer::Yes};
    // Set only after the archive has been written and opened, so that the failing write is the
    // export's and not the fixture's.
    platform::faults::configure("fail:write:1:ENOSPC");
    f.editor->run([&] { f.editor->exportList(); });
    // Switched off before the first ASSERT: a failed one returns from the test at once, and the
    // fault would stay on for the tests after it.
    platform::faults::configure(nullptr);
    ASSERT_EQ(f.window.boxes.size(), 2u);
    EXPECT_EQ(f.window.boxes[1].text,
              "リストファイルに書き込めません。\r\nディスクの空きが足りません。空きを作ってから、やり直してください。");
    EXPECT_EQ(f.window.boxes[1].title, "ファイルの保存 - MoraPack");
}

TEST(CommandLineTest, FilesThenAPackNameMakeANewArchiveAndCloseTheWindow) {
    EditorFixture f;
    const std::string a = f.file("a.bmp", "AAAA");
    const std::string b = f.file("b.bmp", "BB");
    // True tells the caller to close the window. The last argument names the pack, and the table
    // is written beside it as out.tbl.
    EXPECT_TRUE(f.editor->runCommandLine({a, b, f.home.file("out.pp")}));
    EXPECT_EQ(testsupport::readArchive(f.home.file("out.tbl")),
              (std::vector<Member>{{"a.bmp", "AAAA"}, {"b.bmp", "BB"}}));
    EXPECT_FALSE(f.editor->document().isOpen());
    EXPECT_TRUE(f.window.boxes.empty());
}

TEST(CommandLineTest, AddedMembersStaySelectedAndSaveIsOffered) {
    EditorFixture f;
    const std::string table = f.home.file("base.tbl");
    testsupport::writeArchive(table, {{"x.bmp", "x"}, {"y.bmp", "y"}});
    const std::string z = f.file("z.bmp", "z");
    // A name after /d is deleted, one before it is added: z.bmp comes in and y.bmp goes. No
    // argument names a file to save to, so the run returns false and the window stays with the
    // changes unsaved.
    EXPECT_FALSE(f.editor->runCommandLine({table, z, "/d", "y.bmp", "/a"}));
    EXPECT_EQ(f.window.rows(), (std::vector<std::string>{"x.bmp", "z.bmp", "---EOF---"}));
    EXPECT_EQ(f.window.selectedRows(), std::vector<std::string>{"z.bmp"});
    EXPECT_EQ(f.window.lastChange->scroll, editor::ListChange::Scroll::Top);
    EXPECT_TRUE(f.window.state.save);
    // A command line adds without a progress of its own.
    EXPECT_TRUE(f.window.progresses.empty());
}

TEST(CommandLineTest, WithoutADisplayASkippedArgumentIsAnError) {
    EditorFixture f;
    f.window.isInteractive = false;
    const std::string table = f.home.file("base.tbl");
    testsupport::writeArchive(table, {{"x.bmp", "x"}});
    // Both names are skipped with a box of their own, and the run goes on after the first. /D in
    // capitals deletes just as /d does.
    f.editor->runCommandLine({table, f.home.file("absent.bmp"), "/D", "nobody.bmp"});
    ASSERT_EQ(f.window.boxes.size(), 2u);
    EXPECT_EQ(f.window.boxes[0].text, f.home.file("absent.bmp") + "\r\nファイルが見つかりません。");
    EXPECT_EQ(f.window.boxes[0].title, "ファイルの追加 - MoraPack");
    EXPECT_EQ(f.window.boxes[1].text, "nobody.bmp\r\nこのメンバーはありません。");
    EXPECT_EQ(f.window.boxes[1].title, "メンバーの削除 - MoraPack");
    // The unattended end reports what was not saved.
    EXPECT_FALSE(f.editor->endUnattendedRun());
}

TEST(CommandLineTest, NeverSavesOverATableThatFailedToLoad) {
    EditorFixture f;
    const std::string broken = f.file("broken.tbl", "not a table");
    // An empty pack completes the pair, which leaves the table's text as the reason the load
    // fails.
    f.file("broken.pp", "");
    const std::string a = f.file("a.bmp", "A");
    // The table named again at the end is the file to save to. Since it did not load, saving would
    // replace it with an archive holding a.bmp alone.
    EXPECT_FALSE(f.editor->runCommandLine({broken, a, broken}));
    EXPECT_EQ(testsupport::readFile(broken), "not a table");
    ASSERT_EQ(f.window.boxes.size(), 2u);
    EXPECT_EQ(f.window.boxes[1].text, editor::Texts().failureText(archive::ErrorCode::TableNotLoaded));
}

// The four inputs of commandLineFailed and the result expected of them.
struct StatusCase {
    bool arguments;
    int errorBoxes;
    bool discarded;
    bool unsaved;
    bool failed;
};

TEST(CommandLineTest, TheExitStatusSaysWhatWentWrong) {
    // Error boxes and discarded changes count only when there were arguments: three boxes and a
    // discard without any are no failure, while one box or one discard with arguments is. Unsaved
    // changes fail the run even without arguments.
    const StatusCase cases[] = {
        {false, 0, false, false, false}, {true, 0, false, false, false}, {true, 1, false, false, true},
        {false, 3, true, false, false},  {true, 0, true, false, true},   {false, 0, false, true, true},
    };
    for (const StatusCase& c : cases)
        EXPECT_EQ(editor::commandLineFailed(c.arguments, c.errorBoxes, c.discarded, c.unsaved), c.failed)
            << c.arguments << c.errorBoxes << c.discarded << c.unsaved;
}

}  // namespace
