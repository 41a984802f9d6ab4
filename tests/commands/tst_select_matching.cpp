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
#include "app/SelectMatchingDialog.h"
#include "platform/cp932.h"
#include "support/ArchiveBuilder.h"
#include "support/WindowFixture.h"

using testsupport::Member;
using testsupport::WindowFixture;

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }
std::string cp932(const char* utf8) { return platform::utf8ToCp932(utf8).value(); }

const std::vector<std::string> kNames = {
    "chr001_face01.bmp", "chr012_face07.bmp", "CHR013_BODY.TGA", "chr0100_x.bmp", "se01.wav", "SE02.WAV",
    "bgm.wav.bak",       "a\\b.x",            "[x].txt",         cp932("キャラ１.bmp"), cp932("ＡＢＣ.txt"), "readme",
};

void openArchive(WindowFixture& window) {
    std::vector<Member> members;
    for (const std::string& name : kNames) members.push_back({name, "x"});
    const std::string path = window.path(QStringLiteral("arc.tbl"));
    testsupport::writeArchive(path, members);
    // The answer has to be queued before the click, because the click itself asks for the file.
    window.seam.openAnswers.push_back({q(path)});
    QTest::mouseClick(window.form->controls().openButton, Qt::LeftButton);
}

// Answers the patterns' dialog once it is up: OK with `patterns`, or Cancel.
void answerDialog(const QString& patterns, bool ok, QString* shownText = nullptr) {
    // Called before the command is triggered: the zero timer only fires once events run, which is
    // inside the modal dialog's own loop. By then answerDialog() has returned, so the lambda
    // captures copies, and the string behind `shownText` must outlive the dialog.
    QTimer::singleShot(0, [=] {
        auto* form = qobject_cast<SelectMatchingDialog*>(QApplication::activeModalWidget());
        QVERIFY(form);
        // Read before setText() below overwrites it, so this is the text the dialog opened with.
        if (shownText) *shownText = form->patternsEdit->text();
        form->patternsEdit->setText(patterns);
        QTest::mouseClick(ok ? form->okButton : form->cancelButton, Qt::LeftButton);
    });
}

// Returns CP932 names as a set, so comparisons ignore row order. Expected values must be CP932
// too.
std::set<std::string> selectedNames(const MainWindow& form) {
    std::set<std::string> names;
    for (int row = 0; row < form.controls().memberList->count(); ++row)
        if (form.controls().memberList->isRowSelected(row)) names.insert(form.editor().list().nameAt(row));
    return names;
}

}  // namespace

// Every test builds its own WindowFixture, so no selection or remembered pattern passes from one
// test to the next.
class TestSelectMatching : public QObject {
    Q_OBJECT

private slots:
    void selectsTheMatchingMembers_data();
    void selectsTheMatchingMembers();
    void addsToTheSelectionAndKeepsTheEndMarkerOut();
    void cancelChangesNothingAndTheLastPatternsComeBack();
    void isReachableLikeTheOtherSelectionCommands();
};

// Qt Test runs selectsTheMatchingMembers() once for each row, matching the columns to QFETCH by
// name.
void TestSelectMatching::selectsTheMatchingMembers_data() {
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<QStringList>("expected");  // UTF-8 names
    QTest::newRow("extension, any letter case") << "*.wav" << QStringList{"se01.wav", "SE02.WAV"};
    QTest::newRow("two patterns") << "*.wav; chr0??_*"
                                  << QStringList{"se01.wav", "SE02.WAV", "chr001_face01.bmp", "chr012_face07.bmp",
                                                 "CHR013_BODY.TGA"};
    // "chr0100_x.bmp" stays out: after "chr0" the two ? take "10", and the next character is "0"
    // where the pattern needs "_".
    QTest::newRow("? is exactly one character") << "chr0??_*.bmp" << QStringList{"chr001_face01.bmp", "chr012_face07.bmp"};
    // The trailing star lets "bgm.wav.bak" in, which plain "*.wav" in the first row leaves out.
    QTest::newRow("the whole name must match") << "*.wav*" << QStringList{"se01.wav", "SE02.WAV", "bgm.wav.bak"};
    QTest::newRow("no wildcard: the exact name") << "README" << QStringList{"readme"};
    QTest::newRow("brackets and backslash are plain characters") << "[x].txt;a\\b.x" << QStringList{"[x].txt", "a\\b.x"};
    // The full-width digit takes two bytes in CP932, so a ? that matched a single byte would fail
    // here.
    QTest::newRow("? is one Japanese character") << QString::fromUtf8("キャラ?.bmp") << QStringList{QString::fromUtf8("キャラ１.bmp")};
    QTest::newRow("full-width letters fold too") << QString::fromUtf8("ａｂｃ.*") << QStringList{QString::fromUtf8("ＡＢＣ.txt")};
    // Splitting at the semicolons gives four parts; three are empty or blank, leaving "se0?.wav"
    // once its blanks are trimmed.
    QTest::newRow("blanks and empty parts ignored") << " ;  se0?.wav ;; " << QStringList{"se01.wav", "SE02.WAV"};
    // "*all*" is not a member name but a mark that the test replaces with the whole of kNames.
    QTest::newRow("star takes everything but the end marker") << "*" << QStringList{"*all*"};
    QTest::newRow("nothing matches") << "*.dds" << QStringList{};
}

void TestSelectMatching::selectsTheMatchingMembers() {
    QFETCH(QString, patterns);
    QFETCH(QStringList, expected);
    WindowFixture window;
    MainWindow& form = *window.form;
    const MainWindowControls& ui = form.controls();
    openArchive(window);
    std::set<std::string> wanted;
    // kNames is already CP932, while the names from the table are UTF-8 and need converting.
    if (expected == QStringList{"*all*"}) wanted.insert(kNames.begin(), kNames.end());
    else
        for (const QString& name : expected) wanted.insert(platform::utf8ToCp932(name.toStdString()).value());

    answerDialog(patterns, true);
    ui.selectMatchingAction->trigger();
    QCOMPARE(selectedNames(form), wanted);
    // The trailing blanks belong to the status text. With no match it reads "0 files selected"
    // plus the same blanks.
    QCOMPARE(ui.selectionStatus->text(), QString::number(wanted.size()) + QStringLiteral(" files selected        "));
    QCOMPARE(ui.renameButton->isEnabled(), !wanted.empty());
    QCOMPARE(ui.deleteButton->isEnabled(), !wanted.empty());
    // The list has one row more than the members, and that last row is the end marker.
    QVERIFY(!ui.memberList->isRowSelected(ui.memberList->count() - 1));
}

void TestSelectMatching::addsToTheSelectionAndKeepsTheEndMarkerOut() {
    WindowFixture window;
    MainWindow& form = *window.form;
    const MainWindowControls& ui = form.controls();
    openArchive(window);
    // The user's own selection: "readme" by a click.
    const int readme = form.editor().list().rowOfName("readme");
    QTest::mouseClick(ui.memberList->viewport(), Qt::LeftButton, Qt::NoModifier,
                      ui.memberList->rowRect(readme).center());
    // The first visible row, compared again after the command to show that selecting does not
    // scroll the list.
    const int top = ui.memberList->indexAt(QPoint(0, 0)).row();
    answerDialog(QStringLiteral("*.txt"), true);
    ui.popupSelectMatchingAction->trigger();  // the popup's twin
    // The clicked "readme" does not match "*.txt" but stays selected: one kept plus two added
    // gives the three in the status text.
    QCOMPARE(selectedNames(form), (std::set<std::string>{"readme", "[x].txt", cp932("ＡＢＣ.txt")}));
    QCOMPARE(ui.selectionStatus->text(), QStringLiteral("3 files selected        "));
    QCOMPARE(ui.memberList->indexAt(QPoint(0, 0)).row(), top);
    answerDialog(QStringLiteral("*"), true);
    ui.selectMatchingAction->trigger();
    QCOMPARE(int(selectedNames(form).size()), int(kNames.size()));
    QVERIFY(!ui.memberList->isRowSelected(ui.memberList->count() - 1));
}

void TestSelectMatching::cancelChangesNothingAndTheLastPatternsComeBack() {
    WindowFixture window;
    MainWindow& form = *window.form;
    openArchive(window);
    answerDialog(QStringLiteral("*.wav"), true);
    form.controls().selectMatchingAction->trigger();
    QCOMPARE(selectedNames(form).size(), std::size_t(2));
    QString shown;
    answerDialog(QStringLiteral("*"), false, &shown);
    form.controls().selectMatchingAction->trigger();
    QCOMPARE(shown, QStringLiteral("*.wav"));
    // Had the cancelled "*" been applied, all twelve members would be selected instead of the two
    // from "*.wav".
    QCOMPARE(selectedNames(form).size(), std::size_t(2));
    QVERIFY(window.seam.boxes.empty());
}

void TestSelectMatching::isReachableLikeTheOtherSelectionCommands() {
    WindowFixture window;
    MainWindow& form = *window.form;
    const MainWindowControls& ui = form.controls();
    // Off with the other selection commands while there are no members.
    QVERIFY(!ui.selectMatchingAction->isEnabled() && !ui.popupSelectMatchingAction->isEnabled());
    // A new archive has no members yet, so the command stays off until one with members is opened.
    QTest::mouseClick(ui.newButton, Qt::LeftButton);
    QVERIFY(!ui.selectMatchingAction->isEnabled());
    openArchive(window);
    QVERIFY(ui.selectMatchingAction->isEnabled() && ui.popupSelectMatchingAction->isEnabled());
    QCOMPARE(ui.selectMatchingAction->text(), QStringLiteral("Select (&M)atching..."));
    // Ctrl+M from the list.
    ui.memberList->setFocus();
    answerDialog(QStringLiteral("se*"), true);
    QTest::keyClick(ui.memberList, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(selectedNames(form), (std::set<std::string>{"se01.wav", "SE02.WAV"}));
}

QTEST_MAIN(TestSelectMatching)
#include "tst_select_matching.moc"
