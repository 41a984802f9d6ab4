// The editor's file commands and what it tells its window: New, Open, Close with the
// save prompt, Save and Save as with the save dialog's checks, the caption, the
// command state, the status texts and the list's notifications, all without a window.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/ScriptedWindow.h"
#include "support/StoppedSave.h"
#include "platform/cp932.h"
#include "platform/file_status.h"
#include "platform/locked_file.h"

namespace {

using editor::Answer;
using editortest::EditorFixture;
using testsupport::Member;

const std::vector<Member> kTwo = {{"b.bmp", "bbbb"}, {"A.tga", "aa"}};

TEST(DocumentTest, StartsWithoutAnArchive) {
    EditorFixture f;
    EXPECT_EQ(f.window.caption, "MoraPack v.1.04 (eng) ");
    EXPECT_TRUE(f.window.state == editor::CommandState{});
    ASSERT_TRUE(f.window.lastChange);
    EXPECT_FALSE(f.window.lastChange->archiveOpen);
    EXPECT_EQ(f.window.rows(), std::vector<std::string>{});
    EXPECT_EQ(f.window.status.selection, "");
    EXPECT_EQ(f.window.status.members, "");
}

// An opening that finishes or undoes a save of the pair that had stopped says so once,
// as a passing notice; the list shows the archive as it now is.
TEST(DocumentTest, OpeningAStoppedSaveSaysOnceWhatBecameOfIt) {
    const testsupport::BuiltArchive saved = testsupport::buildArchive({{"new.bmp", "new"}});
    for (const bool renamed : {true, false}) {
        SCOPED_TRACE(renamed ? "stopped between its renames" : "stopped before its first rename");
        EditorFixture f;
        const std::string path = f.home.file("arc.tbl");
        testsupport::writeArchive(path, kTwo);
        testsupport::StoppedSave save(path, archive::SavePlan::Rebuild);
        save.begin().writeNewPack(saved.pack).writeNewTable(testsupport::encodeTable(saved.table)).commit();
        if (renamed) save.renamePack();
        f.window.openAnswers.push_back({path});
        f.editor->run([&] { f.editor->openFromDialog(); });
        EXPECT_TRUE(f.window.boxes.empty());
        ASSERT_EQ(f.window.notices.size(), 1u);
        EXPECT_EQ(f.window.notices[0], renamed ? "途中で止まっていた arc.tbl の保存を、開くときに完了しました。"
                                               : "途中で止まっていた arc.tbl の保存を取り消しました。"
                                                 "アーカイブはその保存の前のままです。");
        EXPECT_EQ(f.window.rows(), renamed ? (std::vector<std::string>{"new.bmp", "---EOF---"})
                                           : (std::vector<std::string>{"A.tga", "b.bmp", "---EOF---"}));
        // Once: closing and opening again finds nothing to say.
        f.editor->run([&] { f.editor->closeArchive(); });
        f.window.openAnswers.push_back({path});
        f.editor->run([&] { f.editor->openFromDialog(); });
        EXPECT_EQ(f.window.notices.size(), 1u);
    }
}

TEST(DocumentTest, OpenShowsTheMembersInTheListsOrder) {
    EditorFixture f;
    const std::string path = f.openArchive(kTwo);
    // The dialog as the original program describes it.
    ASSERT_EQ(f.window.fileDialogs.size(), 1u);
    const editor::FileDialog& dialog = f.window.fileDialogs.front();
    EXPECT_EQ(dialog.title, "Orvik Select file");
    ASSERT_EQ(dialog.filters.size(), 2u);
    EXPECT_EQ(dialog.filters[0].description, "tbl file");
    EXPECT_EQ(dialog.filters[0].patterns, std::vector<std::string>{"*.tbl"});
    EXPECT_EQ(dialog.defaultSuffix, "tbl");

    EXPECT_EQ(f.window.rows(), (std::vector<std::string>{"A.tga", "b.bmp", "---EOF---"}));
    EXPECT_EQ(f.window.caption, "arc.tbl - MoraPack v.1.04");
    EXPECT_EQ(f.window.status.selection, "0 files selected        ");
    EXPECT_EQ(f.window.status.members, "2 total files     ");
    EXPECT_TRUE(f.window.state.saveAs && f.window.state.close && f.window.state.selection);
    EXPECT_FALSE(f.window.state.save || f.window.state.selectedMembers);
    EXPECT_EQ(f.editor->document().path(), path);
    EXPECT_TRUE(f.window.boxes.empty());

    // The commands on the selected members follow the selection the window reports.
    f.window.selectNames({"b.bmp"});
    EXPECT_TRUE(f.window.state.selectedMembers);
    EXPECT_EQ(f.window.status.selection, "1 files selected        ");
}

TEST(DocumentTest, APackWithoutItsTableIsPassedOverSilently) {
    EditorFixture f;
    const std::string pack = f.file("lonely.pp", "x");
    f.window.openAnswers.push_back({pack});
    f.editor->run([&] { f.editor->openFromDialog(); });
    EXPECT_FALSE(f.editor->document().isOpen());
    EXPECT_TRUE(f.window.boxes.empty());
}

struct PromptCase {
    const char* label;
    Answer answer;
    bool closed;
    bool discarded;
};

class SavePromptTest : public ::testing::TestWithParam<PromptCase> {};

// Closing an archive with changes asks first: Yes saves and closes, No throws the
// changes away, Cancel keeps the archive.
TEST_P(SavePromptTest, AsksBeforeChangesGo) {
    const PromptCase& c = GetParam();
    EditorFixture f;
    const std::string path = f.openArchive(kTwo);
    f.window.selectNames({"b.bmp"});
    f.editor->run([&] { f.editor->deleteSelected(f.window.selection); });
    ASSERT_TRUE(f.editor->document().isModified());
    f.window.answers.push_back(c.answer);
    f.editor->run([&] { f.editor->closeArchive(); });

    ASSERT_EQ(f.window.boxes.size(), 1u);
    EXPECT_EQ(f.window.boxes[0].text, "\"arc.tbl\" have been modified\r\nSave changes ?");
    EXPECT_EQ(f.window.boxes[0].title, "Select action - MoraPack       ");
    EXPECT_EQ(f.window.boxes[0].buttons, editor::Buttons::YesNoCancel);
    EXPECT_EQ(f.editor->document().isOpen(), !c.closed) << c.label;
    EXPECT_EQ(f.editor->document().changesDiscarded(), c.discarded) << c.label;
    const std::vector<Member> onDisk = testsupport::readArchive(path);
    EXPECT_EQ(onDisk.size(), c.answer == Answer::Yes ? 1u : 2u) << c.label;
    EXPECT_EQ(f.window.caption, c.closed ? "MoraPack v.1.04 (eng) " : "arc.tbl - MoraPack v.1.04");
}

INSTANTIATE_TEST_SUITE_P(Answers, SavePromptTest,
                         ::testing::Values(PromptCase{"yes", Answer::Yes, true, false},
                                           PromptCase{"no", Answer::No, true, true},
                                           PromptCase{"cancel", Answer::Cancel, false, false}));

TEST(DocumentTest, NewIsUntitledAndItsPromptSpellsTheNameAsItAlwaysDid) {
    EditorFixture f;
    f.editor->run([&] { f.editor->newArchive(); });
    EXPECT_EQ(f.window.caption, "無題 - MoraPack v.1.04");
    EXPECT_EQ(f.window.rows(), std::vector<std::string>{"---EOF---"});
    EXPECT_TRUE(f.window.state.add && !f.window.state.saveAs);

    const std::string file = f.file("x.bmp", "xx");
    f.editor->run([&] { f.editor->dropFiles({file}); });
    ASSERT_TRUE(f.editor->document().isModified());
    f.window.answers.push_back(Answer::Cancel);
    f.editor->run([&] { f.editor->newArchive(); });
    ASSERT_EQ(f.window.boxes.size(), 1u);
    EXPECT_EQ(f.window.boxes[0].text, "\"無題\" have been modified\r\nSave changes ?");
    EXPECT_EQ(f.window.boxes[0].title, "Select action - Morapack       ");
    EXPECT_EQ(f.editor->document().table()->entryCount(), 1u);
}

TEST(DocumentTest, SaveAsAsksForEachFileOfThePairAndRefusesAReadOnlyOneFirst) {
    EditorFixture f;
    f.openArchive(kTwo);
    // y.tbl exists and is read-only, y.pp does not exist.
    const std::string other = f.home.file("y.tbl");
    testsupport::writeArchive(other, {{"z", "z"}});
    ::unlink(f.home.file("y.pp").c_str());
    ::chmod(other.c_str(), 0444);
    f.window.saveAnswers = {other, ""};
    f.editor->run([&] { f.editor->saveAs(); });

    // The read-only table is refused before anything is asked.
    ASSERT_EQ(f.window.boxes.size(), 1u);
    EXPECT_EQ(f.window.boxes[0].text, other + " is read-only.\nChoose another file name.");
    EXPECT_EQ(f.window.boxes[0].title, "Orvik Save file  ");
    EXPECT_EQ(f.window.boxes[0].buttons, editor::Buttons::Ok);
    // z.pp names the pair z.tbl/z.pp, neither there: the name typed is asked about
    // first, and No goes back to the dialog.
    f.window.boxes.clear();
    f.window.answers.push_back(Answer::No);
    f.window.saveAnswers = {f.home.file("z.pp"), ""};
    f.editor->run([&] { f.editor->saveAs(); });
    ASSERT_EQ(f.window.boxes.size(), 1u);
    EXPECT_EQ(f.window.boxes[0].text, f.home.file("z.pp") + " does not exist.\nDo you want to create it?");
    // Back in the dialog with the name typed; then cancelled: nothing written.
    EXPECT_EQ(f.window.fileDialogs.back().initialPath, f.home.file("z.pp"));
    EXPECT_FALSE(platform::fileExists(f.home.file("z.tbl")));
    EXPECT_EQ(f.editor->document().path(), f.home.file("arc.tbl"));
}

TEST(DocumentTest, SaveAsWritesThePairAndTheArchiveBearsItsName) {
    EditorFixture f;
    f.openArchive(kTwo);
    f.window.saveAnswers = {f.home.file("copy.pp")};
    f.window.answers = {Answer::Yes};  // create copy.tbl
    f.editor->run([&] { f.editor->saveAs(); });
    EXPECT_EQ(f.editor->document().path(), f.home.file("copy.tbl"));
    EXPECT_EQ(f.window.caption, "copy.tbl - MoraPack v.1.04");
    EXPECT_EQ(testsupport::readArchive(f.home.file("copy.tbl")).size(), 2u);
    // The save's progress, titled as the save's boxes, shown only after a second.
    ASSERT_EQ(f.window.progresses.size(), 1u);
    EXPECT_EQ(f.window.progresses[0].title, "ファイルの保存 - MoraPack");
    EXPECT_EQ(f.window.progresses[0].delayMs, 1000);
    EXPECT_EQ(f.window.waitingDepth, 0);
}

// The archive's folder deleted while it is open: its members can be read from nowhere,
// and opening it again is impossible. Save and Save as say what happened, write
// nothing, and the changes stay.
TEST(DocumentTest, ASaveOfAnArchiveWhoseFilesWentSaysSoAndWritesNothing) {
    for (const bool saveAs : {false, true}) {
        SCOPED_TRACE(saveAs ? "save as" : "save");
        EditorFixture f;
        const std::string folder = f.home.file("mods");
        std::filesystem::create_directory(folder);
        const std::string table = folder + "/arc.tbl";
        testsupport::writeArchive(table, kTwo);
        f.window.openAnswers.push_back({table});
        f.editor->run([&] { f.editor->openFromDialog(); });
        const std::string added = f.file("new.bmp", "new");
        f.editor->run([&] { f.editor->dropFiles({added}); });
        ASSERT_TRUE(f.editor->document().isModified());
        std::filesystem::remove_all(folder);

        const std::string copy = f.home.file("copy.tbl");
        if (saveAs) {
            f.window.saveAnswers = {copy};
            f.window.answers = {Answer::Yes};  // create copy.tbl
            f.editor->run([&] { f.editor->saveAs(); });
        } else {
            f.editor->run([&] { f.editor->save(); });
        }
        ASSERT_FALSE(f.window.boxes.empty());
        EXPECT_EQ(f.window.boxes.back().text,
                  table + "\r\n開いたアーカイブのファイルが移動されたか削除されたため、メンバーを読み出せず、保存できません。");
        EXPECT_EQ(f.window.boxes.back().title, "ファイルの保存 - MoraPack");
        EXPECT_FALSE(platform::entryExists(copy));
        EXPECT_FALSE(platform::entryExists(f.home.file("copy.pp")));
        EXPECT_TRUE(f.editor->document().isModified());
    }
}

TEST(DocumentTest, ANonInteractiveSaveShowsNoProgressAndLetsEventsRun) {
    EditorFixture f;
    f.openArchive(kTwo);
    f.window.isInteractive = false;
    const std::string file = f.file("new.bmp", "new");
    f.editor->run([&] { f.editor->dropFiles({file}); });
    const int before = f.window.eventRuns;
    f.editor->run([&] { f.editor->save(); });
    EXPECT_TRUE(f.window.progresses.empty());
    EXPECT_GT(f.window.eventRuns, before);
    EXPECT_FALSE(f.editor->document().isModified());
    EXPECT_EQ(testsupport::readArchive(f.home.file("arc.tbl")).size(), 3u);
}

TEST(DocumentTest, ACommandRefusedWhileAnotherWorksAndAnExceptionBecomesABox) {
    EditorFixture f;
    f.openArchive(kTwo);
    {
        const auto busy = f.editor->holdBusy();
        EXPECT_TRUE(f.editor->busy());
        bool ran = false;
        f.editor->run([&] { ran = true; });
        EXPECT_FALSE(ran);
        EXPECT_FALSE(f.editor->closeWindow(0, 0));
    }
    f.editor->run([] { throw std::runtime_error("it broke"); });
    ASSERT_EQ(f.window.boxes.size(), 1u);
    EXPECT_EQ(f.window.boxes[0].text, "it broke");
    EXPECT_EQ(f.window.boxes[0].title, "arc.tbl - MoraPack v.1.04");
    EXPECT_EQ(f.window.boxes[0].icon, editor::Icon::Error);
}

TEST(DocumentTest, EveryListReloadIsAnnouncedBeforeAndAfter) {
    // The scripted window throws on a reload that is not announced: a whole session of
    // commands passes through it.
    EditorFixture f;
    f.openArchive(kTwo);
    f.window.selectNames({"A.tga"});
    f.editor->run([&] { f.editor->deleteSelected(f.window.selection); });
    const std::string file = f.file("c.wav", "c");
    f.editor->run([&] { f.editor->dropFiles({file}); });
    f.window.answers.push_back(Answer::No);
    f.editor->run([&] { f.editor->closeArchive(); });
    EXPECT_TRUE(f.window.boxes.size() == 1u) << f.window.boxes.back().text;
    EXPECT_FALSE(f.window.reloading);
    EXPECT_GE(f.window.listReloads, 5);
}

}  // namespace
