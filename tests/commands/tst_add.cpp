// The Add command and staging through the real main window: member names, staged
// files, the replace question and the add policy, failures in the middle of a walk.

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "AddTestSupport.h"
#include "app/MainWindow.h"
#include "platform/ini_file.h"

using namespace testsupport;
using Step = QuestionScript::Step;

// addPolicy_data keeps a whole script of steps in one table column, and addColumn and QFETCH need
// that type registered with Qt's meta-type system. The macro has to stand outside every namespace
// and before the first use of the type.
Q_DECLARE_METATYPE(std::vector<Step>)

namespace {

// The title tells which part of the program raised a box. A file that can't be opened during an
// add gives two boxes, the first under kSaveTitle and the second under kAddTitle.
const QString kAddTitle = QStringLiteral("ファイルの追加 - MoraPack");
const QString kSaveTitle = QStringLiteral("ファイルの保存 - MoraPack");
const QString kQuestionSuffix = QStringLiteral(" は既に存在します。入れ替えますか？");

// The table column holds a vector, while QuestionScript takes a deque that it empties as questions
// are answered, which is why addPolicy can check that script.steps ends up empty.
std::deque<Step> toDeque(const std::vector<Step>& steps) { return std::deque<Step>(steps.begin(), steps.end()); }

}  // namespace

// QTest runs each private slot as a test, and a slot ending in _data fills the rows for the slot
// it is named after. Each test that needs a window builds its own WindowFixture, so members,
// settings and staged files don't carry over from one test or row to the next.
class TestAdd : public QObject {
    Q_OBJECT

private slots:
    void memberNameRule_data();
    void memberNameRule();
    void addCommandStagesSelectsAndMarksModified();
    void addedMembersAreSavedInNameOrder();
    void twoFilesOfOneMemberInOneChoice();
    void emptyFileIsAnEmptyMember();
    void longNameIsCutButAskedWhole();
    void letterCaseMakesASecondMember();
    void tableAndPackChoicesChangeNothing();
    void addPolicy_data();
    void addPolicy();
    void withoutADisplayTheAddPolicyAnswers_data();
    void withoutADisplayTheAddPolicyAnswers();
    void stagingNumbersFillTheGaps();
    void freedNumbersAreTakenAgainInOneOperation();
    void failureStopsTheWalk_data();
    void failureStopsTheWalk();
    void failedReplacementKeepsTheEarlierStagedFile();
    void stagingFolderThatCannotBeMade();
};

// `member` is the name after cutting and `uncut` the name before it. Both are empty where the path
// has to be refused.
void TestAdd::memberNameRule_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QByteArray>("uncut");
    const QByteArray seventy(70, 'n');
    QTest::newRow("plain") << "/d/tex.bmp" << QByteArray("tex.bmp") << QByteArray("tex.bmp");
    // Only the part up to the first bang is dropped, so "a!b!c.bmp" gives "b!c.bmp" and later
    // bangs stay in the name.
    QTest::newRow("after the first bang") << "/d/a!b!c.bmp" << QByteArray("b!c.bmp") << QByteArray("b!c.bmp");
    QTest::newRow("leading bang") << "/d/!tex.bmp" << QByteArray("tex.bmp") << QByteArray("tex.bmp");
    // The folder part goes before the bang is looked for. Searching the whole path would give
    // "x/tex.bmp" here.
    QTest::newRow("bang in the folder only") << "/d!x/tex.bmp" << QByteArray("tex.bmp") << QByteArray("tex.bmp");
    // Each of the three katakana takes two bytes in Shift-JIS, so with ".bmp" the member name is
    // 10 bytes long. The length limit counts these bytes, not characters.
    QTest::newRow("Shift-JIS") << QStringLiteral("/d/01!テスト.bmp") << QByteArray("\x83\x65\x83\x58\x83\x67.bmp")
                               << QByteArray("\x83\x65\x83\x58\x83\x67.bmp");
    QTest::newRow("70 bytes cut to 63") << "/d/" + QString::fromLatin1(seventy) << seventy.left(63) << seventy;
    QTest::newRow("ends in bang") << "/d/name!" << QByteArray() << QByteArray();
    QTest::newRow("not Shift-JIS") << QStringLiteral("/d/emoji😀.bmp") << QByteArray() << QByteArray();
    // The game reads member names on Windows, where "\\" and ":" make a name a path.
    QTest::newRow("after the last backslash") << "/d/a\\b.bmp" << QByteArray("b.bmp") << QByteArray("b.bmp");
    QTest::newRow("after a colon, then the bang") << "/d/c:01!x.bmp" << QByteArray("x.bmp") << QByteArray("x.bmp");
}

void TestAdd::memberNameRule() {
    QFETCH(QString, path);
    QFETCH(QByteArray, member);
    QFETCH(QByteArray, uncut);
    // The starting text makes the refusal rows meaningful: they expect an empty `whole`, so the
    // call has to overwrite it even when it refuses the path.
    std::string whole = "unchanged";
    std::string name;
    // A true result means refusal. Clearing `name` then lets refused rows compare with an empty
    // member, whatever the call left in it.
    if (archive::memberNameForPath(path.toStdString(), name, &whole)) name.clear();
    QCOMPARE(QByteArray::fromStdString(name), member);
    QCOMPARE(QByteArray::fromStdString(whole), uncut);
}

void TestAdd::addCommandStagesSelectsAndMarksModified() {
    WindowFixture window;
    MainWindow& form = *window.form;
    const MainWindowControls& ui = form.controls();
    form.editor().newArchive();
    // Copied before the click, because a completed choice changes materialFolder to the folder of
    // the chosen files. The dialog must have opened at the old value.
    const std::string startFolder = form.editor().settings().materialFolder;
    // A new archive does not create the staging folder; it appears when the first file is staged.
    QVERIFY(!platform::folderExists(stagingFolder(form)));
    const std::string a = sourceFile(window, "a.bmp", "AAA");
    const std::string b = sourceFile(window, "b.tga", "BBBB");

    clickAdd(window, {b, a});

    QCOMPARE(window.seam.fileDialogs.size(), std::size_t(1));
    const DialogSeam::FileDialog& dialog = window.seam.fileDialogs.front();
    QCOMPARE(dialog.title, QStringLiteral("tbl select files to add"));
    QCOMPARE(dialog.filter, QStringLiteral("textures (*.bmp,*.tga) (*.bmp *.tga);;meshes (*.x,*.xan) (*.x *.xan);;"
                                           "wave (*.wav) (*.wav);;videos (*.fam,*.avi) (*.fam *.avi);;"
                                           "All files (*.*) (*)"));
    // The filter has five entries separated by ";;", so counting from 1 this preselects the last
    // one, all files.
    QCOMPARE(dialog.filterIndex, 5);
    QVERIFY(dialog.multiSelect);
    QCOMPARE(dialog.initialPath, QString::fromStdString(startFolder));
    QCOMPARE(form.editor().settings().materialFolder, sourceFolder(window));

    // b was chosen first, so it took the first staging number.
    QCOMPARE(tableNames(form), (std::vector<std::string>{"a.bmp", "b.tga"}));
    QCOMPARE(stagedFiles(form), (std::vector<std::string>{"Te00000.$$$", "Te00001.$$$"}));
    const MemberState ma = memberState(form, "a.bmp");
    const MemberState mb = memberState(form, "b.tga");
    QCOMPARE(ma.bytes, std::string("AAA"));
    QCOMPARE(ma.length, 3u);
    QCOMPARE(ma.stagedName, std::string("Te00001.$$$"));
    QCOMPARE(mb.bytes, std::string("BBBB"));
    QCOMPARE(mb.stagedName, std::string("Te00000.$$$"));
    // Staged members have no place in a pack yet. Both offsets are 0, where a layout in table
    // order would already have put b.tga at 3, behind the three bytes of a.bmp.
    QCOMPARE(form.editor().document().table()->packOffset(0), 0u);
    QCOMPARE(form.editor().document().table()->packOffset(1), 0u);

    // The closing "---EOF---" line is part of the list but not a member: it is neither selected
    // nor counted in the totals below.
    QCOMPARE(listLines(form), (QStringList{"a.bmp", "b.tga", "---EOF---"}));
    QCOMPARE(selectedLines(form), (QStringList{"a.bmp", "b.tga"}));
    // The trailing spaces belong to the status texts, and the comparison is exact.
    QCOMPARE(ui.selectionStatus->text(), QStringLiteral("2 files selected        "));
    QCOMPARE(ui.memberStatus->text(), QStringLiteral("2 total files     "));
    QCOMPARE(commandState(form), (EnabledGroups{true, true, true, true, true, true, true, true, true, true}));
    QVERIFY(!form.editor().busy());
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(window.seam.boxes.empty());

    // Cancelling the dialog changes nothing; it opens where the last choice was.
    window.seam.openAnswers.push_back({});
    // The empty answer queued above stands for a cancelled dialog, so the button is clicked
    // directly instead of through clickAdd, which supplies files.
    QTest::mouseClick(ui.addButton, Qt::LeftButton);
    QCOMPARE(window.seam.fileDialogs.back().initialPath, QString::fromStdString(sourceFolder(window)));
    QCOMPARE(selectedLines(form), (QStringList{"a.bmp", "b.tga"}));
    QCOMPARE(tableNames(form), (std::vector<std::string>{"a.bmp", "b.tga"}));
}

// The table is sorted once at the end of an operation; the saved pair shows that the
// records and buckets came out as if sorted after every file.
void TestAdd::addedMembersAreSavedInNameOrder() {
    WindowFixture window;
    MainWindow& form = *window.form;
    const std::string table = openArchive(window, {{"c.bmp", "ccc"}, {"m.bmp", "old-m"}});
    // With questions off, replaceOnAdd decides the clash on m.bmp. The test leaves that setting as
    // the fixture provides it and relies on it being on, since "new m.bmp" is expected afterwards.
    form.editor().settings().confirmOnAdd = false;
    const std::vector<std::string> files = {
        sourceFile(window, "z.wav", "new z.wav"), sourceFile(window, "m.bmp", "new m.bmp"),
        sourceFile(window, "a.x", "new a.x"), sourceFile(window, QStringLiteral("テ.bmp"), "new te"),
        sourceFile(window, "B.tga", "new B.tga")};

    clickAdd(window, files);

    // The order is by unsigned byte value: 'B' (0x42) comes before 'a' (0x61), and the Shift-JIS
    // lead byte 0x83 comes after 'z' (0x7A). Comparing signed chars would move the last name to
    // the front.
    QCOMPARE(tableNames(form),
             (std::vector<std::string>{"B.tga", "a.x", "c.bmp", "m.bmp", "z.wav", "\x83\x65.bmp"}));
    QCOMPARE(form.editor().document().table()->findByName("m.bmp"), 3);
    QVERIFY(form.editor().document().isModified());
    form.editor().save();
    QVERIFY2(window.seam.boxes.empty(), qPrintable(window.seam.texts().join('|')));
    const std::vector<Member> expected = {{"B.tga", "new B.tga"}, {"a.x", "new a.x"},      {"c.bmp", "ccc"},
                                          {"m.bmp", "new m.bmp"}, {"z.wav", "new z.wav"}, {"\x83\x65.bmp", "new te"}};
    // The saved pair mixes two sources: c.bmp keeps its bytes from the old pack, while the other
    // five come from staged files. Once they are saved, the staged files must be gone.
    QCOMPARE(testsupport::readArchive(table), expected);
    QVERIFY(stagedFiles(form).empty());
}

void TestAdd::twoFilesOfOneMemberInOneChoice() {
    WindowFixture window;
    MainWindow& form = *window.form;
    form.editor().newArchive();
    const std::string first = sourceFile(window, "01!tex.bmp", "first");
    const std::string second = sourceFile(window, "02!tex.bmp", "second!");
    // Both files map to tex.bmp. The first is added without a question; the second clashes with
    // the member staged a moment earlier in the same operation, so exactly one step is needed.
    // Enter replaces.
    QuestionScript script(form, {Step::Enter});

    clickAdd(window, {first, second});

    QCOMPARE(script.unexpected, 0);
    QCOMPARE(script.shown.size(), std::size_t(1));
    QCOMPARE(script.shown[0].label, QStringLiteral("tex.bmp") + kQuestionSuffix);
    QVERIFY(script.shown[0].busy);  // no other command can start during the question
    QCOMPARE(tableNames(form), std::vector<std::string>{"tex.bmp"});
    const MemberState member = memberState(form, "tex.bmp");
    QCOMPARE(member.bytes, std::string("second!"));
    QCOMPARE(member.length, 7u);
    // The first staged file is gone; only the second's remains.
    QCOMPARE(stagedFiles(form), std::vector<std::string>{member.stagedName});
    QCOMPARE(selectedLines(form), QStringList{"tex.bmp"});
    QCOMPARE(form.controls().selectionStatus->text(), QStringLiteral("1 files selected        "));
}

void TestAdd::emptyFileIsAnEmptyMember() {
    WindowFixture window;
    MainWindow& form = *window.form;
    form.editor().newArchive();
    // A file of no bytes is still staged and takes a number like any other, so a length of 0 must
    // not be read as "not staged".
    clickAdd(window, {sourceFile(window, "empty.wav", "")});
    const MemberState member = memberState(form, "empty.wav");
    QCOMPARE(member.length, 0u);
    QCOMPARE(member.bytes, std::string());
    QCOMPARE(member.stagedName, std::string("Te00000.$$$"));
    QCOMPARE(selectedLines(form), QStringList{"empty.wav"});
    QVERIFY(window.seam.boxes.empty());
}

void TestAdd::longNameIsCutButAskedWhole() {
    WindowFixture window;
    MainWindow& form = *window.form;
    // 66 + 4 makes 70 bytes, and the first 63 are all 'n', so the cut name loses its ".bmp". The
    // archive already holds the cut name: the clash is found with the cut form, while the question
    // shows the whole one.
    const std::string seventy = std::string(66, 'n') + ".bmp";
    const std::string cut = seventy.substr(0, 63);
    openArchive(window, {{cut, "old"}, {"other.x", "o"}});
    QuestionScript script(form, {Step::Go1});

    clickAdd(window, {sourceFile(window, QString::fromStdString(seventy), "new bytes")});

    QCOMPARE(script.shown.size(), std::size_t(1));
    QCOMPARE(script.shown[0].label, QString::fromStdString(seventy) + kQuestionSuffix);
    QCOMPARE(tableNames(form), (std::vector<std::string>{cut, "other.x"}));
    QCOMPARE(memberState(form, cut).bytes, std::string("new bytes"));
    QCOMPARE(selectedLines(form), QStringList{QString::fromStdString(cut)});
}

void TestAdd::letterCaseMakesASecondMember() {
    WindowFixture window;
    MainWindow& form = *window.form;
    openArchive(window, {{"tex.bmp", "lower"}});
    // An empty script expects no question at all. Clashes are found by exact bytes, so "Tex.bmp"
    // does not clash with "tex.bmp", and it sorts first because 'T' (0x54) is below 't' (0x74).
    QuestionScript script(form);

    clickAdd(window, {sourceFile(window, "Tex.bmp", "upper")});

    QCOMPARE(script.shown.size(), std::size_t(0));
    QCOMPARE(tableNames(form), (std::vector<std::string>{"Tex.bmp", "tex.bmp"}));
    QCOMPARE(memberState(form, "tex.bmp").bytes, std::string("lower"));
    QCOMPARE(memberState(form, "Tex.bmp").bytes, std::string("upper"));
    // The list selects by name without regard to case: the first such line.
    QCOMPARE(selectedLines(form), QStringList{"Tex.bmp"});
    QCOMPARE(form.controls().memberStatus->text(), QStringLiteral("2 total files     "));
}

void TestAdd::tableAndPackChoicesChangeNothing() {
    WindowFixture window;
    MainWindow& form = *window.form;
    const MainWindowControls& ui = form.controls();
    openArchive(window, {{"a.bmp", "A"}, {"b.bmp", "B"}});
    // A selected row gives the test something to lose: an add that rebuilt the list or selected
    // its results would drop "b.bmp".
    ui.memberList->setRowSelected(1, true);
    const EnabledGroups before = commandState(form);
    const QStringList linesBefore = listLines(form);
    const QString panel0 = ui.selectionStatus->text();

    // Names ending in .tbl or .pp, in any letter case, are passed over before anything is staged.
    // Unlike files declined at the question, they leave the archive unmodified.
    clickAdd(window, {sourceFile(window, "x.tbl", "t"), sourceFile(window, "y.TBL", "t"),
                      sourceFile(window, "z.pp", "p"), sourceFile(window, "w.Pp", "p")});

    QCOMPARE(commandState(form), before);
    QVERIFY(!form.editor().document().isModified());
    QCOMPARE(listLines(form), linesBefore);
    QCOMPARE(selectedLines(form), QStringList{"b.bmp"});
    QCOMPARE(ui.selectionStatus->text(), panel0);
    QCOMPARE(tableNames(form), (std::vector<std::string>{"a.bmp", "b.bmp"}));
    QVERIFY(stagedFiles(form).empty());
    QVERIFY(window.seam.boxes.empty());
}

void TestAdd::addPolicy_data() {
    QTest::addColumn<bool>("confirm");          // confirmOnAdd at the start
    QTest::addColumn<bool>("replace");          // replaceOnAdd at the start
    QTest::addColumn<std::vector<Step>>("steps");
    // One letter for each question, so the length of the string is also the number of questions
    // expected.
    QTest::addColumn<QString>("ticksShown");    // the check box at each question: c clear, t ticked
    QTest::addColumn<bool>("aReplaced");
    QTest::addColumn<bool>("bReplaced");
    QTest::addColumn<bool>("confirmAfter");
    QTest::addColumn<bool>("replaceAfter");
    // True means the check box starts clear at the next question. It is compared only in rows
    // where the next operation asks.
    QTest::addColumn<bool>("showAskAfter");
    QTest::addColumn<bool>("nextOperationAsks");

    using S = std::vector<Step>;
    QTest::newRow("Go1 then Skip1") << true << true << S{Step::Go1, Step::Skip1} << "cc" << true << false << true
                                    << true << true << true;
    QTest::newRow("Skip1 then Go1") << true << true << S{Step::Skip1, Step::Go1} << "cc" << false << true << true
                                    << true << true << true;
    // Enter acts as Go1, for one file at a time: the second clash asks again, and replaceOnAdd
    // stays off although both files were replaced.
    QTest::newRow("Enter twice replaces both") << true << false << S{Step::Enter, Step::Enter} << "cc" << true
                                               << true << true << false << true << true;
    // Escape leaves the question open, so the first step needs Skip1 as well to get past a.bmp.
    // Two questions are shown, not three.
    QTest::newRow("Esc does nothing, then Skip1") << true << true << S{Step::EscapeThenSkip1, Step::Go1} << "cc"
                                                  << false << true << true << true << true << true;
    QTest::newRow("window closed skips that file only") << true << true << S{Step::Close, Step::Close} << "cc"
                                                        << false << false << true << true << true << true;
    // Go2 answers for the rest of this operation only. a.bmp asks, b.bmp is replaced silently, and
    // both settings stay as they were, so the next operation asks again.
    QTest::newRow("Go2, box clear") << true << false << S{Step::Go2} << "c" << true << true << true << false << true
                                    << true;
    QTest::newRow("Skip2, box clear") << true << true << S{Step::Skip2} << "c" << false << false << true << true
                                      << true << true;
    // With the box ticked, Go2 becomes the lasting policy: confirmOnAdd goes off and replaceOnAdd
    // turns from false to true. The next clash is then replaced without a question.
    QTest::newRow("Go2, box ticked") << true << false << S{Step::TickGo2} << "c" << true << true << false << true
                                     << false << false;
    // The lasting counterpart for skipping: replaceOnAdd turns from true to false along with
    // confirmOnAdd, so later clashes are skipped silently.
    QTest::newRow("Skip2, box ticked") << true << true << S{Step::TickSkip2} << "c" << false << false << false
                                       << false << false << false;
    // A tick alone does not end the questions; that takes Go2 or Skip2. The tick is remembered,
    // though, so the second question and the one in the next operation show the box ticked.
    QTest::newRow("box ticked, Go1: asked again, box shown ticked")
        << true << true << S{Step::TickGo1, Step::Skip1} << "ct" << true << false << true << true << false << true;
    QTest::newRow("not asking, replace") << false << true << S{} << "" << true << true << false << true << true
                                         << false;
    QTest::newRow("not asking, skip") << false << false << S{} << "" << false << false << false << false << true
                                      << false;
}

// Two clashes in one add operation, a third clash in the next one, and what reaches
// the settings file when the program ends.
void TestAdd::addPolicy() {
    QFETCH(bool, confirm);
    QFETCH(bool, replace);
    QFETCH(std::vector<Step>, steps);
    QFETCH(QString, ticksShown);
    QFETCH(bool, aReplaced);
    QFETCH(bool, bReplaced);
    QFETCH(bool, confirmAfter);
    QFETCH(bool, replaceAfter);
    QFETCH(bool, showAskAfter);
    QFETCH(bool, nextOperationAsks);

    WindowFixture window;
    MainWindow& form = *window.form;
    openArchive(window, {{"a.bmp", "old a"}, {"b.bmp", "old b"}});
    form.editor().settings().confirmOnAdd = confirm;
    form.editor().settings().replaceOnAdd = replace;
    const std::string a = sourceFile(window, "a.bmp", "new a");
    const std::string b = sourceFile(window, "b.bmp", "new b");

    {
        // The enclosing block ends this script before the next operation gets its own. No
        // unexpected question and no step left over together prove that the number of questions
        // was exactly right.
        QuestionScript script(form, toDeque(steps));
        clickAdd(window, {a, b});
        QCOMPARE(script.unexpected, 0);
        QVERIFY(script.steps.empty());
        QString ticks;
        for (const auto& shown : script.shown) {
            ticks += shown.ticked ? 't' : 'c';
            QVERIFY(shown.label.endsWith(kQuestionSuffix));
        }
        QCOMPARE(ticks, ticksShown);
        if (!script.shown.empty()) QCOMPARE(script.shown[0].label, QStringLiteral("a.bmp") + kQuestionSuffix);
    }
    QCOMPARE(memberState(form, "a.bmp").bytes, std::string(aReplaced ? "new a" : "old a"));
    QCOMPARE(memberState(form, "b.bmp").bytes, std::string(bReplaced ? "new b" : "old b"));
    // The two bools add up as 0, 1 or 2: a declined file must not leave a staged file behind.
    QCOMPARE(stagedFiles(form).size(), std::size_t(aReplaced + bReplaced));
    QStringList selected;
    if (aReplaced) selected << "a.bmp";
    if (bReplaced) selected << "b.bmp";
    QCOMPARE(selectedLines(form), selected);
    // Even an operation that declined every file marks the archive modified.
    QVERIFY(form.editor().document().isModified());
    QCOMPARE(form.editor().settings().confirmOnAdd, confirmAfter);
    QCOMPARE(form.editor().settings().replaceOnAdd, replaceAfter);

    // The next operation: asks again unless the box ended all questions.
    const std::string before = memberState(form, "a.bmp").bytes;
    // The prefix "x!" gives a third source file that maps to member a.bmp again, without
    // overwriting the a.bmp source used above.
    const std::string again = sourceFile(window, "x!a.bmp", "newer a");
    {
        // If a question is due, Skip1 answers it and the member keeps its bytes. New bytes can
        // therefore appear only when nothing is asked and replaceOnAdd is on, as after a ticked
        // Go2.
        QuestionScript script(form, nextOperationAsks ? std::deque<Step>{Step::Skip1} : std::deque<Step>{});
        clickAdd(window, {again});
        QCOMPARE(script.unexpected, 0);
        QCOMPARE(script.shown.size(), std::size_t(nextOperationAsks));
        if (nextOperationAsks) QCOMPARE(script.shown[0].ticked, !showAskAfter);
    }
    const bool replacedAgain = !nextOperationAsks && replaceAfter;
    QCOMPARE(memberState(form, "a.bmp").bytes, replacedAgain ? std::string("newer a") : before);

    // At exit both settings are written; askOnReplace_ is not kept.
    const std::string ini = window.iniPath();
    // The archive is modified, so closing asks whether to save, and the answer has to be queued
    // before close(). After the reset, `form` refers to a destroyed window and must not be used.
    window.seam.answers.push_back(DialogSeam::Answer::No);  // the save prompt
    window.form->close();
    window.form.reset();
    const platform::IniFile settings(ini);
    QVERIFY(settings.hasKey("設定", "追加時確認"));
    // The default passed in is the opposite of the expected value, so a missing or unreadable key
    // fails the test instead of matching by chance.
    QCOMPARE(settings.readBool("設定", "追加時確認", !confirmAfter), confirmAfter);
    QCOMPARE(settings.readBool("設定", "追加時置換", !replaceAfter), replaceAfter);
}

void TestAdd::withoutADisplayTheAddPolicyAnswers_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("replace on add") << true;
    QTest::newRow("skip on add") << false;
}

void TestAdd::withoutADisplayTheAddPolicyAnswers() {
    QFETCH(bool, replace);
    WindowFixture window;
    MainWindow& form = *window.form;
    // Without a display no question can be shown, so replaceOnAdd decides even though confirmOnAdd
    // is on. The settings must come out unchanged: this is a fallback, not an answer from the
    // user.
    window.seam.isInteractive = false;
    openArchive(window, {{"a.bmp", "old a"}});
    form.editor().settings().confirmOnAdd = true;
    form.editor().settings().replaceOnAdd = replace;
    QuestionScript script(form);
    clickAdd(window, {sourceFile(window, "a.bmp", "new a")});
    QCOMPARE(script.shown.size(), std::size_t(0));
    QCOMPARE(memberState(form, "a.bmp").bytes, std::string(replace ? "new a" : "old a"));
    QVERIFY(form.editor().settings().confirmOnAdd);
    QCOMPARE(form.editor().settings().replaceOnAdd, replace);
}

void TestAdd::stagingNumbersFillTheGaps() {
    WindowFixture window;
    MainWindow& form = *window.form;
    form.editor().newArchive();
    platform::makeFolders(stagingFolder(form));
    // Numbers 0 and 2 are occupied by files that no member of this archive owns. The three new
    // files must take 1, 3 and 4 and leave the others' contents alone.
    testsupport::writeFile(stagingFolder(form) + "Te00000.$$$", "another run's");
    testsupport::writeFile(stagingFolder(form) + "Te00002.$$$", "another run's");

    clickAdd(window, {sourceFile(window, "one.bmp", "1"), sourceFile(window, "two.bmp", "2"),
                      sourceFile(window, "three.bmp", "3")});

    QCOMPARE(memberState(form, "one.bmp").stagedName, std::string("Te00001.$$$"));
    QCOMPARE(memberState(form, "two.bmp").stagedName, std::string("Te00003.$$$"));
    QCOMPARE(memberState(form, "three.bmp").stagedName, std::string("Te00004.$$$"));
    QCOMPARE(testsupport::readFile(stagingFolder(form) + "Te00000.$$$"), std::string("another run's"));
    QCOMPARE(testsupport::readFile(stagingFolder(form) + "Te00002.$$$"), std::string("another run's"));

    // A later operation probes afresh: the gap left by a replaced member is used.
    form.editor().settings().confirmOnAdd = false;
    // The replacement is staged before the old file is removed. With 0 to 4 in use, one.bmp takes
    // 5; only then is 1 free, and four.bmp gets it.
    clickAdd(window, {sourceFile(window, "1!one.bmp", "1 again"), sourceFile(window, "four.bmp", "4")});
    QCOMPARE(memberState(form, "one.bmp").stagedName, std::string("Te00005.$$$"));
    QCOMPARE(memberState(form, "four.bmp").stagedName, std::string("Te00001.$$$"));
}

// Within one operation a number given up by a replaced member is the smallest free
// one again, exactly as if every file probed the folder from 0.
void TestAdd::freedNumbersAreTakenAgainInOneOperation() {
    WindowFixture window;
    MainWindow& form = *window.form;
    form.editor().newArchive();
    form.editor().settings().confirmOnAdd = false;
    clickAdd(window, {sourceFile(window, "x.bmp", "x1"), sourceFile(window, "1!x.bmp", "x2"),
                      sourceFile(window, "y.bmp", "y"), sourceFile(window, "z.bmp", "z")});
    // Traced: x1 takes 0; x2 takes 1 and its replacement frees 0; y takes 0; z finds 0 and 1 in
    // use and takes 2.
    QCOMPARE(memberState(form, "x.bmp").stagedName, std::string("Te00001.$$$"));
    QCOMPARE(memberState(form, "x.bmp").bytes, std::string("x2"));
    QCOMPARE(memberState(form, "y.bmp").stagedName, std::string("Te00000.$$$"));
    QCOMPARE(memberState(form, "z.bmp").stagedName, std::string("Te00002.$$$"));
    QCOMPARE(stagedFiles(form), (std::vector<std::string>{"Te00000.$$$", "Te00001.$$$", "Te00002.$$$"}));
}

// `third` names the way the middle one of five files is spoiled. "%1" in a text stands for that
// file's path, which is known only once the test has made it.
void TestAdd::failureStopsTheWalk_data() {
    QTest::addColumn<QString>("third");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("titles");
    const QString cannotStage = QStringLiteral("一時ファイルが作成できません。");
    // Two boxes in this order: first the staging step reports that the source can't be opened,
    // then the add reports that no temporary file was made. The refusals further down show a
    // single box.
    QTest::newRow("vanished file") << "vanished"
                                   << QStringList{QStringLiteral("実体ファイルが開けません。"), cannotStage}
                                   << QStringList{kSaveTitle, kAddTitle};
    QTest::newRow("a folder") << "folder" << QStringList{QStringLiteral("実体ファイルが開けません。"), cannotStage}
                              << QStringList{kSaveTitle, kAddTitle};
    QTest::newRow("4 GiB file") << "huge" << QStringList{QStringLiteral("%1\r\n4GB以上のファイルは追加できません。")}
                                << QStringList{kAddTitle};
    QTest::newRow("name not Shift-JIS")
        << "emoji" << QStringList{QStringLiteral("%1\r\nファイル名をShift-JISで表せないため追加できません。")}
        << QStringList{kAddTitle};
    QTest::newRow("empty member name")
        << "bang" << QStringList{QStringLiteral("%1\r\nファイル名から名前を作れないため追加できません。")}
        << QStringList{kAddTitle};
}

void TestAdd::failureStopsTheWalk() {
    QFETCH(QString, third);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, titles);
    WindowFixture window;
    MainWindow& form = *window.form;
    openArchive(window, {{"old.bmp", "o"}});
    // The empty third entry is filled in below according to the row. f4 and f5 are good files,
    // there to show that the walk ends at the failure and doesn't just skip the bad one.
    std::vector<std::string> files = {sourceFile(window, "f1.bmp", "1"), sourceFile(window, "f2.bmp", "2"), "",
                                      sourceFile(window, "f4.bmp", "4"), sourceFile(window, "f5.bmp", "5")};
    if (third == "vanished") {
        files[2] = sourceFile(window, "f3.bmp", "3");
        QVERIFY(platform::removeFile(files[2]));
    } else if (third == "folder") {
        files[2] = window.path("src/f3.bmp");
        QVERIFY(platform::makeFolders(files[2]));
    } else if (third == "huge") {
        files[2] = sourceFile(window, "f3.bmp", "");
        QFile huge(QString::fromStdString(files[2]));
        // 4 << 30 is 4294967296, the first size that no longer fits in 32 bits. The qint64 cast is
        // needed because the shift would overflow an int.
        QVERIFY(huge.resize(qint64(4) << 30));  // sparse: no disk space used
    } else if (third == "emoji") {
        files[2] = sourceFile(window, QStringLiteral("f3😀.bmp"), "3");
    } else if (third == "bang") {
        files[2] = sourceFile(window, "f3!", "3");
    }
    clickAdd(window, files);

    // The refusals of this program's own name the file that stopped the add ("%1").
    for (QString& text : texts) text.replace(QStringLiteral("%1"), QString::fromStdString(files[2]));
    QCOMPARE(window.seam.texts(), texts);
    QStringList shownTitles;
    for (const auto& box : window.seam.boxes) {
        shownTitles << box.title;
        QCOMPARE(box.icon, DialogSeam::Icon::Error);
    }
    QCOMPARE(shownTitles, titles);
    // The files before the failure are members and selected; the rest were not staged.
    QCOMPARE(tableNames(form), (std::vector<std::string>{"f1.bmp", "f2.bmp", "old.bmp"}));
    QCOMPARE(selectedLines(form), (QStringList{"f1.bmp", "f2.bmp"}));
    // Only the two good files have staged copies, so the failed third one leaves no partial file
    // under the next number.
    QCOMPARE(stagedFiles(form), (std::vector<std::string>{"Te00000.$$$", "Te00001.$$$"}));
    QVERIFY(form.editor().document().isModified());
    QVERIFY(!form.editor().busy());
}

void TestAdd::failedReplacementKeepsTheEarlierStagedFile() {
    WindowFixture window;
    MainWindow& form = *window.form;
    form.editor().newArchive();
    form.editor().settings().confirmOnAdd = false;
    clickAdd(window, {sourceFile(window, "a.bmp", "first")});
    const MemberState before = memberState(form, "a.bmp");
    // "v!a.bmp" maps to the existing member a.bmp. The file is created to get a valid path and
    // then deleted, so the replacement fails when its source is opened.
    const std::string vanished = sourceFile(window, "v!a.bmp", "x");
    QVERIFY(platform::removeFile(vanished));

    clickAdd(window, {vanished});

    QCOMPARE(window.seam.boxes.size(), std::size_t(2));
    const MemberState after = memberState(form, "a.bmp");
    // The earlier staged file may be removed only after the new one has been made. In the other
    // order, this failure would leave the member without its bytes.
    QCOMPARE(after.bytes, before.bytes);
    QCOMPARE(after.stagedName, before.stagedName);
    QCOMPARE(stagedFiles(form), std::vector<std::string>{before.stagedName});
}

void TestAdd::stagingFolderThatCannotBeMade() {
    WindowFixture window;
    MainWindow& form = *window.form;
    openArchive(window, {{"old.bmp", "o"}});
    // A file stands where the staging folder must go.
    testsupport::writeFile(form.editor().settings().programFolder + "Temp", "not a folder");

    clickAdd(window, {sourceFile(window, "f1.bmp", "1"), sourceFile(window, "f2.bmp", "2")});

    // One box, not two: the failure comes before any source file is opened, and the walk stops at
    // the first file instead of repeating the message for the second.
    QCOMPARE(window.seam.texts(), QStringList{QStringLiteral("一時ファイルが作成できません。")});
    QCOMPARE(window.seam.boxes.front().title, kAddTitle);
    QCOMPARE(tableNames(form), std::vector<std::string>{"old.bmp"});
    // Nothing was handled: the archive is not marked modified.
    QVERIFY(!form.editor().document().isModified());
    QVERIFY(!form.controls().saveButton->isEnabled());
}

// The Q_OBJECT class is declared in this .cpp, so its generated moc code has to be included here,
// after the class definition; without it the program would not link.
QTEST_MAIN(TestAdd)
#include "tst_add.moc"
