// The Extract command through the real main window: members written from their staged
// files and from the pack, names that must not leave the chosen folder, members outside
// the pack, the question about existing files, the progress dialog's Cancel, and the
// same archive seen by morapack-tool.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/DialogSeam.h"
#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "archive/codec.h"
#include "archive/failure.h"
#include "archive/table.h"
#include "platform/cp932.h"
#include "platform/locked_file.h"
#include "support/ArchiveBuilder.h"
#include "support/WindowFixture.h"
#include "editor/texts.h"

using testsupport::patternBytes;
using testsupport::Member;
using testsupport::WindowFixture;

// Needed so that a QList of answers can be a test data column. It has to stand at global scope and
// before the first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(DialogSeam::Answer)

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }
// The result is unwrapped without a check, so the text given must be representable in CP932.
std::string cp932(const char* utf8) { return platform::utf8ToCp932(utf8).value(); }

const QString kExtractTitle = QString::fromUtf8("ファイルの取り出し - MoraPack");

// Entry names of a folder, sorted ({} when it is missing).
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code form a missing folder gives an empty range instead of an exception.
    // Subfolders are named but not entered.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // Folder order is unspecified, so the names are sorted by bytes: capitals come before small
    // letters and Japanese names after ASCII. Expected lists must be written in that order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string openArchive(WindowFixture& window, const std::vector<Member>& members, const std::string& leading = {}) {
    const std::string path = window.path(QStringLiteral("arc.tbl"));
    testsupport::writeArchive(path, members, leading);
    window.seam.openAnswers.push_back({q(path)});
    QTest::mouseClick(window.form->controls().openButton, Qt::LeftButton);
    return path;
}

// Selects lines as the user does, with Ctrl+clicks.
void clickLines(MainWindow& form, const std::vector<int>& rows) {
    const MainWindowControls& ui = form.controls();
    for (int row : rows) {
        ui.memberList->scrollToRow(row);
        QTest::mouseClick(ui.memberList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          ui.memberList->rowRect(row).center());
    }
}

void clickAllMembers(MainWindow& form) {
    std::vector<int> rows;
    for (int row = 0; row + 1 < form.controls().memberList->count(); ++row) rows.push_back(row);
    clickLines(form, rows);
}

bool extractEnabled(const MainWindow& form) {
    return form.controls().extractAction->isEnabled() && form.controls().popupExtractAction->isEnabled();
}

// Runs Extract from the Edit menu into `folder`.
void extractTo(WindowFixture& window, const std::string& folder) {
    window.seam.folderAnswers.push_back(q(folder));
    window.form->controls().extractAction->trigger();
}

}  // namespace

class TestExtract : public QObject {
    Q_OBJECT

private slots:
    void extractsStagedMembersAndThenTheSavedPack();
    void followsTheSelectionAndCancelsCleanly();
    void unsafeNamesStayInsideTheChosenFolder();
    void aMemberOutsideThePackIsReportedTheOthersExtracted();
    void existingFilesAreAskedAbout_data();
    void existingFilesAreAskedAbout();
    void namesDifferingOnlyInLetterCaseAreBothWritten();
    void aPackAnotherProgramChangedIsNotRead();
    void progressDialogAppearsAndCancelStops();
    void aSlowAnswerDoesNotBringTheProgressDialog();
    void windowAndToolSeeTheSameArchive();
    void theFolderDialogOpensOverTheWindow();
};

// Added files are staged: the first extraction reads the staged files, the second,
// after Save as, the new pack. Both give back the added bytes exactly.
void TestExtract::extractsStagedMembersAndThenTheSavedPack() {
    WindowFixture window;
    MainWindow& form = *window.form;
    const MainWindowControls& ui = form.controls();
    QTest::mouseClick(ui.newButton, Qt::LeftButton);
    QDir().mkpath(window.folder() + "/src");
    const std::vector<std::pair<QString, std::string>> files = {
        {"01!tex.bmp", patternBytes(300000, 1)}, {"a.bmp", patternBytes(1000, 2)}, {"テスト.wav", "wave"}, {"empty.x", ""}};
    QStringList chosen;
    for (const auto& [name, bytes] : files) {
        testsupport::writeFile(window.path("src/" + name), bytes);
        chosen << q(window.path("src/" + name));
    }
    window.seam.openAnswers.push_back(chosen);
    QTest::mouseClick(ui.addButton, Qt::LeftButton);
    QCOMPARE(ui.memberList->selectedCount(), 4);  // the added lines are selected
    QVERIFY(extractEnabled(form));

    const std::string staged = window.path("out-staged");
    extractTo(window, staged);
    QCOMPARE(window.seam.folderDialogs.size(), std::size_t(1));
    QVERIFY(window.seam.boxes.empty());
    QCOMPARE(entries(staged), (std::vector<std::string>{"a.bmp", "empty.x", "tex.bmp", "テスト.wav"}));
    QCOMPARE(testsupport::readFile(staged + "/tex.bmp"), files[0].second);
    QCOMPARE(testsupport::readFile(staged + "/a.bmp"), files[1].second);
    QCOMPARE(testsupport::readFile(staged + "/テスト.wav"), files[2].second);
    QCOMPARE(testsupport::readFile(staged + "/empty.x"), std::string());
    // Extracting changes nothing of the archive.
    QVERIFY(form.editor().document().isModified());
    QCOMPARE(entries(form.editor().settings().programFolder + "Temp").size(), std::size_t(4));
    QVERIFY(!form.editor().busy());

    window.seam.saveAnswers.push_back(q(window.path("saved.tbl")));
    QTest::mouseClick(ui.saveAsButton, Qt::LeftButton);
    QVERIFY(!form.editor().document().table()->hasStagedFiles());
    // From the popup this time.
    const std::string packed = window.path("out-pack");
    window.seam.folderAnswers.push_back(q(packed));
    ui.popupExtractAction->trigger();
    QCOMPARE(window.seam.folderDialogs.size(), std::size_t(2));
    QVERIFY(window.seam.boxes.empty());
    for (const auto& name : {"a.bmp", "empty.x", "tex.bmp", "テスト.wav"})
        QCOMPARE(testsupport::readFile(packed + "/" + name), testsupport::readFile(staged + "/" + name));
}

// Follows the command through its states: off without an archive, off with one open but nothing
// selected, on with a line selected, and off again when that line is deselected.
void TestExtract::followsTheSelectionAndCancelsCleanly() {
    WindowFixture window;
    MainWindow& form = *window.form;
    QVERIFY(!extractEnabled(form));
    openArchive(window, {{"a.bmp", "A"}, {"b.bmp", "B"}});
    QVERIFY(!extractEnabled(form));
    clickLines(form, {1});
    QVERIFY(extractEnabled(form));

    // Ctrl+E; the folder dialog starts at the archive's folder; cancelling it writes
    // nothing.
    window.seam.folderAnswers.push_back(QString());
    QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(window.seam.folderDialogs.size(), std::size_t(1));
    QCOMPARE(entries(window.folder().toStdString()), (std::vector<std::string>{"arc.pp", "arc.tbl"}));

    extractTo(window, window.path("out"));
    // Only row 1 was selected, so b.bmp alone is written. The cancelled run before it must not
    // have changed the selection.
    QCOMPARE(entries(window.path("out")), (std::vector<std::string>{"b.bmp"}));

    clickLines(form, {1});  // Ctrl+click again: nothing selected
    QVERIFY(!extractEnabled(form));
}

// Member names come from the table and may hold anything. Each must turn into one plain file name
// directly in the chosen folder, with the member's own bytes.
void TestExtract::unsafeNamesStayInsideTheChosenFolder() {
    // Slashes, backslashes and control characters each become an underscore, so ../evil.bmp gives
    // .._evil.bmp, where the dots no longer lead anywhere. A name that is only two dots becomes a
    // single underscore. 0x81 starts a two-byte CP932 character; with no second byte it is written
    // out as _x81, while whole Japanese characters are kept.
    const std::vector<std::pair<std::string, std::string>> cases = {
        // member name (CP932 bytes)    file written in the folder
        {"../evil.bmp", ".._evil.bmp"},
        {"..", "_"},
        {"/etc/passwd", "_etc_passwd"},
        {"x/../../up", "x_.._.._up"},
        {"a\\b.bmp", "a_b.bmp"},
        {"tab\tnl\n", "tab_nl_"},
        {"bad\x81", "bad_x81"},
        {cp932("テ/スト"), "テ_スト"},
    };
    WindowFixture window;
    MainWindow& form = *window.form;
    std::vector<Member> members;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Lengths run from 5 to 12 bytes, so contents written under the wrong name would be
        // noticed.
        members.push_back({cases[i].first, patternBytes(5 + i, unsigned(i))});
        expected.push_back(cases[i].second);
    }
    std::sort(expected.begin(), expected.end());
    // The target lies two levels down, so a name that climbed one or two levels would still land
    // inside the test's folder, where the checks on deep and on the window's folder find it.
    const std::string folder = window.path("deep/out");
    QDir().mkpath(q(folder));
    openArchive(window, members);
    clickAllMembers(form);
    extractTo(window, folder);

    // The changed names are not reported to the user: the whole extraction must run without a box.
    QVERIFY2(window.seam.boxes.empty(), qPrintable(window.seam.texts().join("; ")));
    QCOMPARE(entries(folder), expected);
    QCOMPARE(entries(window.path("deep")), std::vector<std::string>{"out"});
    QCOMPARE(entries(window.folder().toStdString()), (std::vector<std::string>{"arc.pp", "arc.tbl", "deep"}));
    for (std::size_t i = 0; i < cases.size(); ++i)
        QCOMPARE(testsupport::readFile(folder + "/" + cases[i].second), members[i].bytes);
}

void TestExtract::aMemberOutsideThePackIsReportedTheOthersExtracted() {
    WindowFixture window;
    MainWindow& form = *window.form;
    // c.bmp lies at 10..12: a pack cut at 11, as the archive is found, lacks its last byte.
    const std::string table = window.path(QStringLiteral("arc.tbl"));
    testsupport::writeArchive(table, {{"a.bmp", "AAAA"}, {"b.bmp", "BBBBBB"}, {"c.bmp", "CC"}});
    const std::string pack = testsupport::readFile(window.path("arc.pp"));
    testsupport::writeFile(window.path("arc.pp"), pack.substr(0, 11));
    window.seam.openAnswers.push_back({q(table)});
    QTest::mouseClick(form.controls().openButton, Qt::LeftButton);
    clickAllMembers(form);
    window.seam.folderAnswers.push_back(q(window.path("out")));
    QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);

    QCOMPARE(window.seam.boxes.size(), std::size_t(1));
    const auto& box = window.seam.boxes.front();
    QCOMPARE(box.title, kExtractTitle);
    QCOMPARE(box.icon, DialogSeam::Icon::Error);
    QVERIFY2(box.text.contains("c.bmp: " + q(editor::Texts().failureText(archive::ErrorCode::MemberOutsidePack))),
             qPrintable(box.text));
    QVERIFY(!box.text.contains("a.bmp"));
    QCOMPARE(entries(window.path("out")), (std::vector<std::string>{"a.bmp", "b.bmp"}));
    QCOMPARE(testsupport::readFile(window.path("out/b.bmp")), std::string("BBBBBB"));
}

void TestExtract::existingFilesAreAskedAbout_data() {
    using A = DialogSeam::Answer;
    QTest::addColumn<QList<A>>("answers");
    QTest::addColumn<QString>("result");  // per member a, b, c: n = new bytes, o = old kept
    QTest::newRow("each asked") << QList<A>{A::Yes, A::No, A::Yes} << "non";
    QTest::newRow("yes to all") << QList<A>{A::YesToAll} << "nnn";
    QTest::newRow("no to all after a yes") << QList<A>{A::Yes, A::NoToAll} << "noo";
    QTest::newRow("cancel stops") << QList<A>{A::No, A::Cancel} << "ooo";
}

void TestExtract::existingFilesAreAskedAbout() {
    QFETCH(QList<DialogSeam::Answer>, answers);
    QFETCH(QString, result);
    WindowFixture window;
    MainWindow& form = *window.form;
    openArchive(window, {{"a.bmp", "new a"}, {"b.bmp", "new b"}, {"c.bmp", "new c"}});
    const std::string out = window.path("out");
    QDir().mkpath(q(out));
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) testsupport::writeFile(out + "/" + name, "old");
    // All answers are queued before the command starts, since the questions come up while it runs.
    for (auto a : answers) window.seam.answers.push_back(a);
    clickAllMembers(form);
    extractTo(window, out);

    QVERIFY(window.seam.answers.empty());
    // As many boxes as answers, and none left in the queue: after an answer for all, or a Cancel,
    // no further question may come.
    QCOMPARE(int(window.seam.boxes.size()), answers.size());
    for (const auto& box : window.seam.boxes) {
        QCOMPARE(box.buttons, DialogSeam::Buttons::YesNoAll);
        QCOMPARE(box.title, kExtractTitle);
    }
    QVERIFY(window.seam.boxes.front().text.contains(q(out + "/a.bmp")));
    const char* names[] = {"a.bmp", "b.bmp", "c.bmp"};
    // The new content ends in the first letter of the file name, so n at position 1 expects "new
    // b" in b.bmp and o expects "old".
    for (int i = 0; i < 3; ++i)
        QCOMPARE(testsupport::readFile(out + "/" + names[i]),
                 result[i] == 'n' ? "new " + std::string(1, names[i][0]) : std::string("old"));
    QCOMPARE(entries(out), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}));  // no temporary left
}

// A.bmp and a.bmp are one file on Windows (and for the game under Wine): the second
// member is written beside the first, on every system, without a question about the
// first one's file; run again, Yes to all replaces exactly those two files.
void TestExtract::namesDifferingOnlyInLetterCaseAreBothWritten() {
    WindowFixture window;
    MainWindow& form = *window.form;
    openArchive(window, {{"A.bmp", "upper"}, {"a.bmp", "lower"}});
    const std::string out = window.path("out");
    clickAllMembers(form);
    extractTo(window, out);
    QVERIFY2(window.seam.boxes.empty(), qPrintable(window.seam.texts().join("; ")));
    QCOMPARE(entries(out), (std::vector<std::string>{"A.bmp", "a (2).bmp"}));
    QCOMPARE(testsupport::readFile(out + "/A.bmp"), std::string("upper"));
    QCOMPARE(testsupport::readFile(out + "/a (2).bmp"), std::string("lower"));

    testsupport::writeFile(out + "/a (2).bmp", "changed");
    window.seam.answers.push_back(DialogSeam::Answer::YesToAll);
    extractTo(window, out);
    QCOMPARE(window.seam.boxes.size(), std::size_t(1));
    QVERIFY(window.seam.boxes.front().text.contains(q(out + "/A.bmp")));
    QCOMPARE(entries(out), (std::vector<std::string>{"A.bmp", "a (2).bmp"}));
    QCOMPARE(testsupport::readFile(out + "/A.bmp"), std::string("upper"));
    QCOMPARE(testsupport::readFile(out + "/a (2).bmp"), std::string("lower"));
}

// Another program saves the open archive anew (every member one byte later): Extract
// writes none of the members from the pack, and says why in a box, as a save refuses
// to save; a staged member is still written from its staged file. Opened again, the
// archive extracts as the other program saved it.
void TestExtract::aPackAnotherProgramChangedIsNotRead() {
    WindowFixture window;
    MainWindow& form = *window.form;
    const std::vector<Member> members = {{"a.bmp", "[a: the first member]"}, {"b.bmp", "[b: the second member]"}};
    const std::string table = openArchive(window, members, "L");
    testsupport::stageMember(form, "c.bmp", "[c: staged]");
    testsupport::writeArchive(table, members, "LL");  // the other program's save
    clickAllMembers(form);
    QCOMPARE(form.controls().memberList->selectedCount(), 3);
    const std::string out = window.path("out");
    extractTo(window, out);

    QCOMPARE(window.seam.boxes.size(), std::size_t(1));
    const auto& box = window.seam.boxes.front();
    QCOMPARE(box.title, kExtractTitle);
    QCOMPARE(box.icon, DialogSeam::Icon::Error);
    const QString refused = q(editor::Texts().failureText(archive::Failure{archive::ErrorCode::SourceChanged, archive::Operation::ExtractFile}));
    QVERIFY2(refused.startsWith(QString::fromUtf8("アーカイブが開いた後に他のプログラムによって変更された")), qPrintable(refused));
    QVERIFY2(!refused.contains(QString::fromUtf8("保存")), qPrintable(refused));
    QVERIFY2(box.text.contains("a.bmp: " + refused) && box.text.contains("b.bmp: " + refused), qPrintable(box.text));
    QVERIFY(!box.text.contains("c.bmp"));
    QCOMPARE(entries(out), std::vector<std::string>{"c.bmp"});
    QCOMPARE(testsupport::readFile(out + "/c.bmp"), std::string("[c: staged]"));

    window.seam.answers.push_back(DialogSeam::Answer::No);  // the staged member is not saved
    window.seam.openAnswers.push_back({q(table)});
    QTest::mouseClick(form.controls().openButton, Qt::LeftButton);
    QCOMPARE(form.controls().memberList->count(), 3);
    window.seam.boxes.clear();
    clickAllMembers(form);
    extractTo(window, window.path("again"));
    QVERIFY2(window.seam.boxes.empty(), qPrintable(window.seam.texts().join("; ")));
    QCOMPARE(testsupport::readFile(window.path("again/a.bmp")), members[0].bytes);
    QCOMPARE(testsupport::readFile(window.path("again/b.bmp")), members[1].bytes);
}

// A long extraction shows its progress dialog after a short delay; Cancel stops it
// between members, keeping what was written.
void TestExtract::progressDialogAppearsAndCancelStops() {
    // Enough members that the whole run would take seconds: the dialog shows once the
    // progress so far says the run will take longer than its delay.
    constexpr int kMembers = 20000;
    WindowFixture window;
    MainWindow& form = *window.form;
    const MainWindowControls& ui = form.controls();
    // A table of many small members built directly (names in order, offsets back to back).
    archive::TableImage table = archive::TableImage::newEmpty();
    std::string pack;
    for (int i = 0; i < kMembers; ++i) {
        QVERIFY(table.grow());
        const int index = table.append(QString::asprintf("m%05d.bin", i).toStdString());
        table.setStoredLength(index, 100);
        table.setPackOffset(index, std::uint32_t(pack.size()));
        pack += std::string(100, char('a' + i % 26));
    }
    table.sortAndReindex();
    const std::size_t n = table.used() + archive::kSlackBytes;
    std::vector<std::uint8_t> encoded(archive::literalEncodeBound(n));
    const std::size_t size = testsupport::codec().encodeLiteral(table.block().data(), n, encoded.data());
    testsupport::writeFile(window.path("many.tbl"), std::string(encoded.begin(), encoded.begin() + long(size)));
    testsupport::writeFile(window.path("many.pp"), pack);
    window.seam.openAnswers.push_back({window.folder() + "/many.tbl"});
    QTest::mouseClick(ui.openButton, Qt::LeftButton);
    QCOMPARE(ui.memberList->count(), kMembers + 1);
    ui.memberList->selectAll();  // the end marker too: the command passes over it

    // Cancel as soon as the dialog shows; the extraction is then still running.
    bool shown = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* progress = form.findChild<QProgressDialog*>();
        if (!progress || !progress->isVisible() || shown) return;
        shown = true;
        QCOMPARE(progress->windowTitle(), kExtractTitle);
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    });
    poll.start();
    const std::string out = window.path("out");
    QDir().mkpath(q(out));
    extractTo(window, out);
    poll.stop();

    QVERIFY2(shown, "the progress dialog never appeared");
    const std::size_t written = entries(out).size();
    QVERIFY2(written > 0 && written < std::size_t(kMembers), qPrintable(QString::number(written)));
    QVERIFY(window.seam.boxes.empty());
    QVERIFY(!form.findChild<QProgressDialog*>() || !form.findChild<QProgressDialog*>()->isVisible());
    QVERIFY(!form.editor().busy());
}

// The delay counts extraction time only: a question answered after a long while does
// not find the progress dialog over it, nor does a short extraction show it afterwards.
void TestExtract::aSlowAnswerDoesNotBringTheProgressDialog() {
    WindowFixture window;
    MainWindow& form = *window.form;
    openArchive(window, {{"a.bmp", "new a"}, {"b.bmp", "new b"}});
    const std::string out = window.path("out");
    QDir().mkpath(q(out));
    // Only a.bmp exists beforehand, so there is exactly one question and one queued answer is
    // enough.
    testsupport::writeFile(out + "/a.bmp", "old");
    bool seenDuringQuestion = false;
    // Runs inside the extraction, just before the scripted answer is given. qWait keeps processing
    // events for 900 ms, so a progress dialog driven by a timer would get its chance to show
    // during the question.
    window.seam.beforeAnswer = [&](const ScriptedSeam::Box&) {
        QTest::qWait(900);
        auto* progress = form.findChild<QProgressDialog*>();
        seenDuringQuestion = progress && progress->isVisible();
    };
    bool seenAfterwards = false;
    QTimer poll;
    poll.setInterval(10);
    // Polls through the whole command, the wait included, and remembers any sighting, so a dialog
    // that shows only briefly can still be caught.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* progress = form.findChild<QProgressDialog*>();
        if (progress && progress->isVisible()) seenAfterwards = true;
    });
    poll.start();
    window.seam.answers.push_back(DialogSeam::Answer::Yes);
    clickAllMembers(form);
    extractTo(window, out);
    poll.stop();

    QCOMPARE(window.seam.boxes.size(), std::size_t(1));
    QVERIFY(!seenDuringQuestion);
    QVERIFY(!seenAfterwards);
    QCOMPARE(testsupport::readFile(out + "/a.bmp"), std::string("new a"));
    QCOMPARE(testsupport::readFile(out + "/b.bmp"), std::string("new b"));
}

// morapack-tool makes and edits an archive; the window lists the same members and
// extracts the same bytes the tool extracts, which are the bytes that were added.
void TestExtract::windowAndToolSeeTheSameArchive() {
    const QString buildDir = qEnvironmentVariable("MORAPACK_BUILD_DIR");
    QVERIFY2(!buildDir.isEmpty(), "MORAPACK_BUILD_DIR names the build folder with morapack-tool");
    const QString tool = buildDir + "/morapack-tool";
    WindowFixture window;  // sets MORAPACK_HOME, which the tool inherits
    MainWindow& form = *window.form;
    const MainWindowControls& ui = form.controls();
    auto runTool = [&](const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(window.folder());
        process.start(tool, arguments);
        const bool finished = process.waitForFinished(60000);
        if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            qWarning() << arguments << process.readAllStandardError();
        return finished && process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray("<failed>");
    };
    const std::vector<std::pair<QString, std::string>> files = {
        {"a.bmp", patternBytes(2000, 5)}, {"01!Tex.bmp", patternBytes(90000, 6)}, {"音.wav", patternBytes(7, 7)}, {"z.x", "zz"}};
    for (const auto& [name, bytes] : files) testsupport::writeFile(window.path(name), bytes);

    QCOMPARE(runTool({"create", "t.tbl", "a.bmp", "01!Tex.bmp"}), QByteArray());
    QCOMPARE(runTool({"add", "t.tbl", "音.wav", "z.x"}), QByteArray());
    QCOMPARE(runTool({"rename", "t.tbl", "a.bmp", "b.bmp"}), QByteArray());
    QCOMPARE(runTool({"delete", "t.tbl", "z.x"}), QByteArray());
    const QByteArray listing = runTool({"list", "t.tbl"});
    QCOMPARE(listing, QByteArray("Tex.bmp\t0\t90000\nb.bmp\t90000\t2000\n音.wav\t92000\t7\n"));
    QCOMPARE(runTool({"extract", "t.tbl", "-C", "by-tool"}), QByteArray());

    window.seam.openAnswers.push_back({window.folder() + "/t.tbl"});
    QTest::mouseClick(ui.openButton, Qt::LeftButton);
    QStringList lines;
    for (int row = 0; row < ui.memberList->count(); ++row) lines << ui.memberList->rowText(row);
    QCOMPARE(lines, (QStringList{"b.bmp", "Tex.bmp", "音.wav", "---EOF---"}));
    clickAllMembers(form);
    extractTo(window, window.path("by-window"));
    QVERIFY(window.seam.boxes.empty());

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Tex.bmp", files[1].second}, {"b.bmp", files[0].second}, {"音.wav", files[2].second}};
    QCOMPARE(entries(window.path("by-window")), (std::vector<std::string>{"Tex.bmp", "b.bmp", "音.wav"}));
    QCOMPARE(entries(window.path("by-tool")), entries(window.path("by-window")));
    for (const auto& [name, bytes] : expected) {
        QCOMPARE(testsupport::readFile(window.path(q("by-window/" + name))), bytes);
        QCOMPARE(testsupport::readFile(window.path(q("by-tool/" + name))), bytes);
    }
}

QTEST_MAIN(TestExtract)
// The real folder dialog (not the script's): over the window that asks, wherever that
// window stands, and on the screen.
void TestExtract::theFolderDialogOpensOverTheWindow() {
    QtDialogSeam seam;
    QWidget window;
    window.resize(435, 361);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QPoint at : {QPoint(300, 200), QPoint(screen.right() - 500, screen.bottom() - 400)}) {
        window.move(at);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QRect shownAt;
        QTimer::singleShot(50, &window, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                shownAt = dialog->frameGeometry();
                dialog->reject();
            }
        });
        QCOMPARE(seam.chooseFolder(&window, QStringLiteral("Extract to folder"), QDir::tempPath()), QString());
        QVERIFY(shownAt.isValid());
        QVERIFY2(screen.contains(shownAt) || shownAt.width() > screen.width() || shownAt.height() > screen.height(),
                 qPrintable(QStringLiteral("%1,%2").arg(shownAt.x()).arg(shownAt.y())));
        // Over the window: centred on it, as far as the screen lets it.
        QVERIFY(shownAt.intersects(window.frameGeometry()));
        QVERIFY(shownAt.left() > screen.left() || window.frameGeometry().left() <= screen.left() + 20);
    }
}

#include "tst_extract.moc"
