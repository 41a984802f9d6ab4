// Select matching through the real main window: the patterns' dialog, which members
// a pattern takes (a table of cases), a selection that grows and never takes the end
// marker, the status text and the command groups, Cancel.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <set>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "app/commands/SelectMatchForm.h"
#include "platform/cp932.h"
#include "support/ArchiveBuilder.h"
#include "support/WindowFixture.h"

using testsupport::Member;
using testsupport::WindowFixture;

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }
// Gives a name the bytes the archive stores. value() throws when the text has no CP932 form, so a
// mistyped name stops the test instead of being compared as something else.
std::string cp932(const char* utf8) { return platform::utf8ToCp932(utf8).value(); }

// Twelve names, in the bytes of the archive, picked so that a wrong matcher takes one too many or
// one too few: mixed letter case, three digits where two are asked for (chr0100_x), ".wav" in the
// middle of a name, brackets, a backslash, and characters of two bytes.
const std::vector<std::string> kNames = {
    "chr001_face01.bmp", "chr012_face07.bmp", "CHR013_BODY.TGA", "chr0100_x.bmp", "se01.wav", "SE02.WAV",
    "bgm.wav.bak",       "a\\b.x",            "[x].txt",         cp932("キャラ１.bmp"), cp932("ＡＢＣ.txt"), "readme",
};

// Writes an archive with one member for each name and opens it by the window's own button, so the
// list is filled the way a user fills it.
void openArchive(WindowFixture& window) {
    std::vector<Member> members;
    for (const std::string& name : kNames) members.push_back({name, "x"});
    const std::string path = window.path(QStringLiteral("arc.tbl"));
    testsupport::writeArchive(path, members);
    // Queued before the click: mouseClick delivers the event at once, so the button's handler runs
    // before the call returns.
    window.seam.openAnswers.push_back({q(path)});
    QTest::mouseClick(window.form->controls().Open1, Qt::LeftButton);
}

// Answers the patterns' dialog once it is up: OK with `patterns`, or Cancel.
void answerDialog(const QString& patterns, bool ok, QString* shownText = nullptr) {
    // The dialog is modal, so trigger() does not return until it closes. The timer fires inside
    // the dialog's event loop, which is why each test calls this before the command. The lambda
    // copies its arguments, but what `shownText` points to must live until the timer fires.
    QTimer::singleShot(0, [=] {
        auto* form = qobject_cast<SelectMatchDialog*>(QApplication::activeModalWidget());
        QVERIFY(form);
        // Read before the field is overwritten, so the caller gets the text the dialog came up
        // with.
        if (shownText) *shownText = form->Patterns1->text();
        form->Patterns1->setText(patterns);
        QTest::mouseClick(ok ? form->OK1 : form->Cancel1, Qt::LeftButton);
    });
}

// Gives the selection as stored bytes, so compare it with CP932 names and not with UTF-8. As a set
// it does not depend on the list's order. The last row is walked too, so a selected end marker is
// not passed over.
std::set<std::string> selectedNames(const MainWindow& form) {
    std::set<std::string> names;
    for (int row = 0; row < form.controls().ListBox1->count(); ++row)
        if (form.controls().ListBox1->isRowSelected(row)) names.insert(form.lineBytes(row));
    return names;
}

}  // namespace

// Each test opens the archive in a window of its own, arms answerDialog and then sets off the
// command, so no selection carries over from one test to the next.
class TestSelectMatching : public QObject {
    Q_OBJECT

private slots:
    // QTest pairs this with the test by the "_data" suffix; the test runs once for each row added
    // here.
    void selectsTheMatchingMembers_data();
    void selectsTheMatchingMembers();
    void addsToTheSelectionAndKeepsTheEndMarkerOut();
    void cancelChangesNothingAndTheLastPatternsComeBack();
    void isReachableLikeTheOtherSelectionCommands();
};

void TestSelectMatching::selectsTheMatchingMembers_data() {
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<QStringList>("expected");  // UTF-8 names
    QTest::newRow("extension, any letter case") << "*.wav" << QStringList{"se01.wav", "SE02.WAV"};
    QTest::newRow("two patterns") << "*.wav; chr0??_*"
                                  << QStringList{"se01.wav", "SE02.WAV", "chr001_face01.bmp", "chr012_face07.bmp",
                                                 "CHR013_BODY.TGA"};
    // The same start as above, but ".bmp" at the end now drops CHR013_BODY.TGA.
    QTest::newRow("? is exactly one character") << "chr0??_*.bmp" << QStringList{"chr001_face01.bmp", "chr012_face07.bmp"};
    // It takes the second star to reach bgm.wav.bak; "*.wav" in the first row must leave it out.
    QTest::newRow("the whole name must match") << "*.wav*" << QStringList{"se01.wav", "SE02.WAV", "bgm.wav.bak"};
    QTest::newRow("no wildcard: the exact name") << "README" << QStringList{"readme"};
    // As a shell-style character class "[x].txt" would match "x.txt" and miss the member really
    // called "[x].txt".
    QTest::newRow("brackets and backslash are plain characters") << "[x].txt;a\\b.x" << QStringList{"[x].txt", "a\\b.x"};
    // The full-width digit is two bytes in CP932. A matcher going byte by byte would spend "?" on
    // the first and then fail to find the dot.
    QTest::newRow("? is one Japanese character") << QString::fromUtf8("キャラ?.bmp") << QStringList{QString::fromUtf8("キャラ１.bmp")};
    QTest::newRow("full-width letters fold too") << QString::fromUtf8("ａｂｃ.*") << QStringList{QString::fromUtf8("ＡＢＣ.txt")};
    // Split at the semicolons this gives four parts, of which only "se0?.wav" is left once blanks
    // are trimmed. An empty part must not count as a pattern.
    QTest::newRow("blanks and empty parts ignored") << " ;  se0?.wav ;; " << QStringList{"se01.wav", "SE02.WAV"};
    // "*all*" is a mark for the test function, which puts all of kNames in its place; it is no
    // member name.
    QTest::newRow("star takes everything but the end marker") << "*" << QStringList{"*all*"};
    QTest::newRow("nothing matches") << "*.dds" << QStringList{};
}

// Runs one row of the table: the names taken, then the status text and the commands that must
// follow the selection.
void TestSelectMatching::selectsTheMatchingMembers() {
    QFETCH(QString, patterns);
    QFETCH(QStringList, expected);
    WindowFixture window;
    MainWindow& form = *window.form;
    const MainWindowControls& ui = form.controls();
    openArchive(window);
    std::set<std::string> wanted;
    if (expected == QStringList{"*all*"}) wanted.insert(kNames.begin(), kNames.end());
    else
        for (const QString& name : expected) wanted.insert(platform::utf8ToCp932(name.toStdString()).value());

    answerDialog(patterns, true);
    ui.SelectMatch2->trigger();
    QCOMPARE(selectedNames(form), wanted);
    // The trailing blanks belong to the text, and the word stays "files" for a single member: the
    // "README" row expects "1 files selected".
    QCOMPARE(ui.StatusPanel0->text(), QString::number(wanted.size()) + QStringLiteral(" files selected        "));
    // Both commands are on exactly when something is selected, so the "*.dds" row expects them
    // off.
    QCOMPARE(ui.Rename1->isEnabled(), !wanted.empty());
    QCOMPARE(ui.Delete1->isEnabled(), !wanted.empty());
    // The end marker is the list's last row; "*" would take it if rows were matched without
    // leaving it out.
    QVERIFY(!ui.ListBox1->isRowSelected(ui.ListBox1->count() - 1));
}

void TestSelectMatching::addsToTheSelectionAndKeepsTheEndMarkerOut() {
    WindowFixture window;
    MainWindow& form = *window.form;
    const MainWindowControls& ui = form.controls();
    openArchive(window);
    // The user's own selection: "readme" by a click.
    const int readme = form.indexOfLine("readme");
    // The click goes to the viewport because rowRect is used in its coordinates.
    QTest::mouseClick(ui.ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier,
                      ui.ListBox1->rowRect(readme).center());
    // The row at the top of the view, kept to show that selecting does not scroll the list.
    const int top = ui.ListBox1->indexAt(QPoint(0, 0)).row();
    answerDialog(QStringLiteral("*.txt"), true);
    ui.SelectMatch1->trigger();  // the popup's twin
    // "readme" does not match "*.txt", so it is here only if the command adds to the selection
    // instead of replacing it.
    QCOMPARE(selectedNames(form), (std::set<std::string>{"readme", "[x].txt", cp932("ＡＢＣ.txt")}));
    QCOMPARE(ui.StatusPanel0->text(), QStringLiteral("3 files selected        "));
    QCOMPARE(ui.ListBox1->indexAt(QPoint(0, 0)).row(), top);
    answerDialog(QStringLiteral("*"), true);
    ui.SelectMatch2->trigger();
    // Three members were selected already; they count once, so the total is the twelve names.
    QCOMPARE(int(selectedNames(form).size()), int(kNames.size()));
    QVERIFY(!ui.ListBox1->isRowSelected(ui.ListBox1->count() - 1));
}

void TestSelectMatching::cancelChangesNothingAndTheLastPatternsComeBack() {
    WindowFixture window;
    MainWindow& form = *window.form;
    openArchive(window);
    answerDialog(QStringLiteral("*.wav"), true);
    form.controls().SelectMatch2->trigger();
    QCOMPARE(selectedNames(form).size(), std::size_t(2));
    QString shown;
    // "*" is typed and then cancelled. Had it been taken, all twelve members would be selected
    // instead of two, and the next line but one checks what the field held before the typing.
    answerDialog(QStringLiteral("*"), false, &shown);
    form.controls().SelectMatch2->trigger();
    QCOMPARE(shown, QStringLiteral("*.wav"));
    QCOMPARE(selectedNames(form).size(), std::size_t(2));
    QVERIFY(window.seam.boxes.empty());
}

// Checks when the command is on, its menu text and its shortcut, for the menu entry and, where it
// is looked at, the popup's twin.
void TestSelectMatching::isReachableLikeTheOtherSelectionCommands() {
    WindowFixture window;
    MainWindow& form = *window.form;
    const MainWindowControls& ui = form.controls();
    // Off with the other selection commands while there are no members.
    QVERIFY(!ui.SelectMatch2->isEnabled() && !ui.SelectMatch1->isEnabled());
    QTest::mouseClick(ui.New1, Qt::LeftButton);
    QVERIFY(!ui.SelectMatch2->isEnabled());
    openArchive(window);
    QVERIFY(ui.SelectMatch2->isEnabled() && ui.SelectMatch1->isEnabled());
    QCOMPARE(ui.SelectMatch2->text(), QStringLiteral("Select (&M)atching..."));
    // Ctrl+M from the list.
    ui.ListBox1->setFocus();
    // Armed before the key press for the same reason as before trigger(): the shortcut opens the
    // modal dialog from within keyClick.
    answerDialog(QStringLiteral("se*"), true);
    QTest::keyClick(ui.ListBox1, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(selectedNames(form), (std::set<std::string>{"se01.wav", "SE02.WAV"}));
}

// The class has Q_OBJECT and lives in a .cpp file, so the moc output must be included after it or
// the program does not link.
QTEST_MAIN(TestSelectMatching)
#include "tst_select_matching.moc"
