// The main window as the user first meets it: controls, menus, command states, the
// member list and the caption.

#include <QAction>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "support/ArchiveBuilder.h"
#include "support/WindowFixture.h"

using testsupport::WindowFixture;
using testsupport::listLines;

namespace {

// Which groups are on, in a fixed order, for comparing whole states at once.
QString groupState(MainWindow& f) {
    const MainWindowControls& ui = f.controls();
    // Turns a state into the "1" or "0" of the string below, so that a whole window state is one
    // literal in the data rows and a mismatch shows which command differs.
    auto on = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    // The list must not be empty, as its first element is read before the loop. Controls that
    // disagree make groupState return a text that equals no expected state, so the comparison
    // fails there too.
    auto same = [](std::initializer_list<bool> members) {
        bool first = *members.begin();
        for (bool m : members) if (m != first) return false;
        return true;
    };
    // Every member of a group shares one state.
    if (!same({ui.saveButton->isEnabled(), ui.saveAction->isEnabled()}) ||
        !same({ui.saveAsButton->isEnabled(), ui.saveAsAction->isEnabled()}) ||
        !same({ui.listButton->isEnabled(), ui.listAction->isEnabled()}) ||
        !same({ui.addButton->isEnabled(), ui.addAction->isEnabled(), ui.popupAddAction->isEnabled()}) ||
        !same({ui.renameButton->isEnabled(), ui.renameAction->isEnabled(), ui.popupRenameAction->isEnabled()}) ||
        // Extract follows the selection as Delete does, in every event.
        !same({ui.deleteButton->isEnabled(), ui.deleteAction->isEnabled(), ui.popupDeleteAction->isEnabled(), ui.extractAction->isEnabled(),
               ui.popupExtractAction->isEnabled()}) ||
        !same({ui.closeButton->isEnabled(), ui.closeAction->isEnabled()}) ||
        !same({ui.popupSelectAllAction->isEnabled(), ui.selectAllAction->isEnabled(), ui.popupInvertAction->isEnabled(),
               ui.invertAction->isEnabled()}))
        return QStringLiteral("group members differ");
    // The first arg() call takes nine texts and fills %1 to %9 together; %10 is read as ten, not
    // as %1 and a zero, and is left for the second call. The data rows repeat this text to the
    // letter, so a new field or another order means changing them as well.
    return QStringLiteral("save=%1 saveas=%2 list=%3 add=%4 rename=%5 delete=%6 close=%7 select=%8 listbox=%9 modified=%10")
        .arg(on(ui.saveButton->isEnabled()), on(ui.saveAsButton->isEnabled()), on(ui.listButton->isEnabled()),
             on(ui.addButton->isEnabled()),
             on(ui.renameButton->isEnabled()), on(ui.deleteButton->isEnabled()), on(ui.closeButton->isEnabled()),
             on(ui.popupSelectAllAction->isEnabled()), on(ui.memberList->isEnabled()))
        .arg(on(f.editor().document().isModified()));
}

// Opens a table of `names` (at the given pack offsets, 0 when none are given) in the
// window.
void showMembers(MainWindow& f, const std::vector<std::string>& names, const std::vector<std::uint32_t>& offsets = {}) {
    // The table is built in memory, written to a file and opened through the document, without the
    // Open button or its dialog. The path comes from MORAPACK_HOME, so callers make their
    // WindowFixture first. A second call in the same test writes shown.tbl again and opens the new
    // contents.
    archive::TableImage table = archive::TableImage::newEmpty();
    for (std::size_t i = 0; i < names.size(); ++i) {
        table.grow();
        const int index = table.append(names[i]);
        // Offsets pair with names by the caller's order: {"a", "b"} with {5} gives 5 to "a" alone.
        // The index from append() is used at once, because the sort after the loop may move the
        // entry.
        if (i < offsets.size()) table.setPackOffset(index, offsets[i]);
    }
    table.sortAndReindex();
    const std::string path = qEnvironmentVariable("MORAPACK_HOME").toStdString() + "/shown.tbl";
    testsupport::writeTable(path, table);
    // A QVERIFY here would leave only this helper, and the test would go on with the wrong window;
    // qFatal ends the whole run instead.
    if (!f.editor().document().open(path)) qFatal("the table cannot be opened");
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot named like another
// with "_data" added fills the rows that the other runs on. Each test function makes its own
// WindowFixture, once per row where there are rows, so no window is passed from one case to the
// next.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void controlsAreWhereTheFormPutsThem_data();
    void controlsAreWhereTheFormPutsThem();
    void startsWithoutAnArchive();
    void theListGrowsWithTheWindowAndTheButtonsKeepToItsRight();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void menusHoldEveryItemWithItsShortcut();
    void commandsFollowTheArchiveAndTheSelection_data();
    void commandsFollowTheArchiveAndTheSelection();
    void aCommandLineLeavesTheCommandsOfWhatItLeaves_data();
    void aCommandLineLeavesTheCommandsOfWhatItLeaves();
    void listIsSortedWithoutCaseAndEndsWithTheMarker();
    void refreshClearsTheSelectionAndTheLeadingSpanIsTheSmallestOffset();
    void batchedRefreshSelectsNamesAndWritesStatus();
    void captionAndApplicationTitleStayInStep();
    void linesCarryTheRawNameBytes();
    void captionsCutByTheButtonAreToolTips();
};

// Places are relative to the button's parent. The tops are 32 or 33 pixels apart by turns (4, 36,
// 69, 101 and so on), so they cannot be computed from one fixed step. The last column is the state
// without an archive: New, Open and Exit alone are on. Trailing spaces belong to the captions.
void MainWindowTest::controlsAreWhereTheFormPutsThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("New1") << "New1" << "(&N)ew" << QRect(352, 4, 75, 25) << true;
    QTest::newRow("Open1") << "Open1" << "(&O)pen " << QRect(352, 36, 75, 25) << true;
    QTest::newRow("Add1") << "Add1" << "(&A)dd" << QRect(352, 69, 75, 25) << false;
    QTest::newRow("Rename1") << "Rename1" << "(&R)ename" << QRect(352, 101, 75, 25) << false;
    QTest::newRow("Delete1") << "Delete1" << "(&D)elete" << QRect(352, 134, 75, 25) << false;
    QTest::newRow("Save1") << "Save1" << "(&S)ave" << QRect(352, 166, 75, 25) << false;
    QTest::newRow("SaveAs1") << "SaveAs1" << "Save as " << QRect(352, 199, 75, 25) << false;
    QTest::newRow("Close1") << "Close1" << "(&C)lose  " << QRect(352, 231, 75, 25) << false;
    QTest::newRow("Exit1") << "Exit1" << "E(&x)it " << QRect(352, 264, 75, 25) << true;
    QTest::newRow("List1") << "List1" << "Save Wendo List (&J)" << QRect(352, 296, 75, 25) << false;
}

void MainWindowTest::controlsAreWhereTheFormPutsThem() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, place);
    QFETCH(bool, enabled);
    WindowFixture w;
    // The lookup goes by object name, so renaming a button object in the window gives null here,
    // and the check below stops the row before the pointer is used.
    auto* button = w.form->findChild<QPushButton*>(name);
    QVERIFY(button);
    // The caption reads within the button: in a smaller font, on two lines, or at last
    // shortened at the end of its words (its start and its access key kept).
    const QFontMetrics metrics(button->font());
    // The "&" marks the access key and is not drawn, so it must not count in the width. The text
    // is copied first because remove() changes the string it is called on.
    const QStringList lines = QString(button->text()).remove(QLatin1Char('&')).split(QLatin1Char('\n'));
    for (const QString& line : lines)
        QVERIFY2(metrics.horizontalAdvance(line) <= button->width() - 10, qPrintable(line));
    // With a height of 25, two lines fit up to a line spacing of 12 (24 pixels); 13 would need 26.
    QVERIFY(int(lines.size()) * metrics.lineSpacing() <= button->height());
    const QString text = QString(button->text()).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Once its line break is a space again, a caption on two lines equals the row's caption, so
    // only a shortened one gets here. For "Save Wendo List (&J)" it must still start with "Save "
    // and end with "(&J)", and the tool tip must give the full words without the "&".
    if (text != caption) {
        QVERIFY2(text.startsWith(caption.left(5)) && text.endsWith(caption.right(4)), qPrintable(text));
        QCOMPARE(button->toolTip(), QString(caption).remove(QLatin1Char('&')));
    }
    QCOMPARE(button->geometry(), place);
    QCOMPARE(button->isEnabled(), enabled);
}

void MainWindowTest::startsWithoutAnArchive() {
    WindowFixture w;
    MainWindow& f = *w.form;
    const MainWindowControls& ui = f.controls();
    // The form is 435 by 343 with its status bar and without its menu bar. The central widget
    // loses the 22 pixels of the status bar, which leaves 321; the window gains the menu bar,
    // whose height is asked for at run time and not written as a number.
    QCOMPARE(f.centralWidget()->size(), QSize(435, 343 - 22));
    QCOMPARE(f.size(), QSize(435, f.menuBar()->height() + 343));
    // It opens at the form's size, which is also its smallest.
    QCOMPARE(f.minimumSize(), f.size());
    // The list ends at the bottom of the central widget (4 + 317 = 321) and 7 pixels short of the
    // buttons (12 + 333 = 345, against 352).
    QCOMPARE(ui.memberList->geometry(), QRect(12, 4, 333, 317));
    QCOMPARE(ui.memberList->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(ui.memberList->count(), 0);
    QVERIFY(!ui.memberList->isEnabled());
    QCOMPARE(ui.statusBar->height(), 22);
    QCOMPARE(ui.selectionStatus->width(), 200);
    QVERIFY(ui.memberStatus->width() >= 50);
    QVERIFY(ui.memberStatus->x() >= 200);
    // Without an archive the status texts are empty, which differs from an open archive without
    // members: that one says "0 total files".
    QCOMPARE(ui.selectionStatus->text(), QString());
    QCOMPARE(ui.memberStatus->text(), QString());
    QCOMPARE(f.windowTitle(), QStringLiteral("MoraPack v.1.04 (eng) "));
    QVERIFY(f.editor().document().table() == nullptr);
    QCOMPARE(groupState(f), QStringLiteral("save=0 saveas=0 list=0 add=0 rename=0 delete=0 close=0 select=0 listbox=0 modified=0"));
    // New, Open and Exit are not part of groupState, so their state needs a check of its own.
    QVERIFY(ui.newAction->isEnabled() && ui.openAction->isEnabled() && ui.exitAction->isEnabled());
    QVERIFY(!f.windowIcon().isNull());
    QVERIFY(w.seam.boxes.empty());
    // The Japanese font, or its metric-compatible stand-in, at 12 pixels.
    const QFontInfo font(ui.memberList->font());
    // QFontInfo tells which font was really found, while the widget's font() only repeats what was
    // asked for.
    QVERIFY2(QStringList({"ＭＳ Ｐゴシック", "IPAPGothic", "Noto Sans CJK JP"}).contains(font.family()),
             qPrintable(font.family()));
    QCOMPARE(font.pixelSize(), 12);
}

// Two distances stay fixed while the window changes: the buttons' left edge is 83 pixels from the
// right side (435 - 352), and the list is 102 narrower than the window (435 - 333). At a width of
// 900 the buttons stand at 817 and the list is 798 wide.
void MainWindowTest::theListGrowsWithTheWindowAndTheButtonsKeepToItsRight() {
    WindowFixture w;
    MainWindow& f = *w.form;
    const MainWindowControls& ui = f.controls();
    f.resize(900, f.menuBar()->height() + 600);
    // The layout may follow the resize only after events have run, so this comparison is retried;
    // once it holds, the plain ones below can be made at once.
    QTRY_COMPARE(f.centralWidget()->size(), QSize(900, 600 - 22));
    QCOMPARE(ui.memberList->geometry(), QRect(12, 4, 900 - 102, 600 - 26));
    QCOMPARE(ui.newButton->geometry(), QRect(900 - 83, 4, 75, 25));
    QCOMPARE(ui.listButton->geometry(), QRect(900 - 83, 296, 75, 25));
    QCOMPARE(ui.statusBar->geometry().top(), f.menuBar()->height() + 600 - 22);
    // Smaller than the form it does not go: the button column would not fit.
    f.resize(300, 200);
    // resize() keeps to the minimum size, so asking for 300 by 200 must bring back the exact
    // places of the start.
    QTRY_COMPARE(f.size(), QSize(435, f.menuBar()->height() + 343));
    QCOMPARE(ui.memberList->geometry(), QRect(12, 4, 333, 317));
    QCOMPARE(ui.listButton->geometry(), QRect(352, 296, 75, 25));
}

// Qt presses a focused push button on Space by itself, but on Enter only when it is an
// auto-default button, which by default means one in a dialog. The two Enter rows therefore ask
// more of a main window than the Space row does.
void MainWindowTest::enterPressesTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Enter of the keypad") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void MainWindowTest::enterPressesTheFocusedButton() {
    QFETCH(int, key);
    WindowFixture w;
    MainWindow& f = *w.form;
    // A widget has the focus only while its window is the active one, so activation comes first
    // and the focus is waited for before the key is sent.
    f.activateWindow();
    f.controls().newButton->setFocus();
    QTRY_VERIFY(f.controls().newButton->hasFocus());
    // The keypad's Enter is a key of its own and comes with the keypad modifier; the other two
    // keys are sent without one.
    QTest::keyClick(f.controls().newButton, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // New makes an untitled archive.
    QTRY_VERIFY(f.editor().document().isOpen());
    QCOMPARE(f.windowTitle(), QString::fromUtf8("無題 - MoraPack v.1.04"));
    // A disabled button stays so: Enter on nothing does nothing.
    QVERIFY(!f.controls().saveButton->isEnabled());
}

// Each menu is written out as a list of "text|shortcut" with "-" for a separator, so one
// comparison covers order, captions and keys. An item without a shortcut ends in a bare "|".
// Spaces count: Add is padded in the Edit menu and not in the popup menu.
void MainWindowTest::menusHoldEveryItemWithItsShortcut() {
    WindowFixture w;
    MainWindow& f = *w.form;
    const MainWindowControls& ui = f.controls();
    auto describe = [](QMenu* menu) {
        QStringList items;
        for (QAction* a : menu->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text() + QLatin1Char('|') + a->shortcut().toString());
        return items;
    };
    QCOMPARE(ui.fileMenu->title(), QStringLiteral("(&F)ile "));
    QCOMPARE(describe(ui.fileMenu), (QStringList{"(&N)ew      |Ctrl+N", "(&O)pen |Ctrl+O", "(&S)ave      |Ctrl+S",
                                             "S(&a)ve as          |", "(&C)lose|Ctrl+W", "-",
                                             "Save as Wendo List (&J)|", "-", "E(&x)it |Alt+F4"}));
    QCOMPARE(ui.editMenu->title(), QStringLiteral("(&E)dit"));
    QCOMPARE(describe(ui.editMenu), (QStringList{"(&A)dd     |Ins", "(&R)ename  |Ctrl+R", "(&D)elete|Del",
                                             "Ex(&t)ract...|Ctrl+E", "-", "Select (&A)ll |Ctrl+A",
                                             "(&I)nvert Selection|", "Select (&M)atching...|Ctrl+M", "-",
                                             "Pre(&v)iew|F3"}));
    QCOMPARE(describe(ui.popupMenu), (QStringList{"(&A)dd|Ins", "(&R)ename  |Ctrl+R", "(&D)elete|Del",
                                                  "Ex(&t)ract...|Ctrl+E", "-", "Select (&A)ll |Ctrl+A",
                                                  "(&I)nvert Sel.    |", "Select (&M)atching...|Ctrl+M", "-",
                                                  "Pre(&v)iew|F3"}));
    // The form's two menus, and the language of the window's texts after them.
    QCOMPARE(f.menuBar()->actions().size(), 3);
    QCOMPARE(ui.languageMenu->title(), QStringLiteral("(&L)anguage"));
    QCOMPARE(describe(ui.languageMenu),
             (QStringList{"システムの言語(&S)|", "-", "日本語(&J)|", "English(&E)|"}));
    QVERIFY(ui.systemLanguageAction->isChecked());
}

void MainWindowTest::commandsFollowTheArchiveAndTheSelection_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected");
    // Steps, done as the user does them: new, open (a table of two members), open-empty,
    // click (the first line), all (Select all), invert, delete, add (one file), save,
    // close (answering No to the save prompt).
    auto row = [](const char* steps, const char* expected) {
        // The steps also serve as the row's name, so a failing row says how to repeat it by hand.
        QTest::newRow(steps) << QString::fromLatin1(steps) << QString::fromLatin1(expected);
    };
    row("", "save=0 saveas=0 list=0 add=0 rename=0 delete=0 close=0 select=0 listbox=0 modified=0");
    row("new", "save=0 saveas=0 list=0 add=1 rename=0 delete=0 close=1 select=0 listbox=1 modified=0");
    row("open", "save=0 saveas=1 list=1 add=1 rename=0 delete=0 close=1 select=1 listbox=1 modified=0");
    // An archive opened without members can still be saved under another name and
    // listed; one whose last member was deleted cannot.
    row("open-empty", "save=0 saveas=1 list=1 add=1 rename=0 delete=0 close=1 select=0 listbox=1 modified=0");
    // The added member is left selected, which is why Rename and Delete are on without a click.
    row("open-empty add", "save=1 saveas=1 list=1 add=1 rename=1 delete=1 close=1 select=1 listbox=1 modified=1");
    // Deleting the last member also takes back the modified mark: the archive stays open, but
    // Save, Save as and List go off together.
    row("open-empty add all delete", "save=0 saveas=0 list=0 add=1 rename=0 delete=0 close=1 select=0 listbox=1 modified=0");
    row("open click", "save=0 saveas=1 list=1 add=1 rename=1 delete=1 close=1 select=1 listbox=1 modified=0");
    // With two members, inverting after a click moves the selection from the first to the second,
    // so the selection commands stay on. Inverting after Select all leaves nothing selected, and
    // they go off.
    row("open click invert", "save=0 saveas=1 list=1 add=1 rename=1 delete=1 close=1 select=1 listbox=1 modified=0");
    row("open all invert", "save=0 saveas=1 list=1 add=1 rename=0 delete=0 close=1 select=1 listbox=1 modified=0");
    row("open click delete", "save=1 saveas=1 list=1 add=1 rename=0 delete=0 close=1 select=1 listbox=1 modified=1");
    row("open all delete", "save=0 saveas=0 list=0 add=1 rename=0 delete=0 close=1 select=0 listbox=1 modified=0");
    row("new add", "save=1 saveas=1 list=1 add=1 rename=1 delete=1 close=1 select=1 listbox=1 modified=1");
    row("open add", "save=1 saveas=1 list=1 add=1 rename=1 delete=1 close=1 select=1 listbox=1 modified=1");
    // Saving turns off Save and the modified mark but keeps the selection that the add made.
    row("open add save", "save=0 saveas=1 list=1 add=1 rename=1 delete=1 close=1 select=1 listbox=1 modified=0");
    row("open click delete save", "save=0 saveas=1 list=1 add=1 rename=0 delete=0 close=1 select=1 listbox=1 modified=0");
    // The No given to the save prompt drops the added file, and the window is back in the state of
    // the first row.
    row("open add close", "save=0 saveas=0 list=0 add=0 rename=0 delete=0 close=0 select=0 listbox=0 modified=0");
    row("open add new", "save=0 saveas=0 list=0 add=1 rename=0 delete=0 close=1 select=0 listbox=1 modified=0");
}

// Plays the steps through the real buttons, menu actions and list, with the answers to dialogs
// queued beforehand, and compares only the final state. The archives and c.bmp are written first,
// for whichever steps the row needs.
void MainWindowTest::commandsFollowTheArchiveAndTheSelection() {
    QFETCH(QString, steps);
    QFETCH(QString, expected);
    WindowFixture w;
    MainWindow& f = *w.form;
    const MainWindowControls& ui = f.controls();
    // With this off, the add step queues only the file to pick and no answer to a question.
    f.editor().settings().confirmOnAdd = false;
    const QString twoMembers = QString::fromStdString(w.path(QStringLiteral("two.tbl")));
    testsupport::writeArchive(twoMembers.toStdString(), {{"a.bmp", "aaa"}, {"b.bmp", "bbb"}});
    const QString empty = QString::fromStdString(w.path(QStringLiteral("empty.tbl")));
    testsupport::writeArchive(empty.toStdString(), {});
    const QString file = QString::fromStdString(w.path(QStringLiteral("c.bmp")));
    {
        QFile bytes(file);
        QVERIFY(bytes.open(QIODevice::WriteOnly) && bytes.write("ccc", 3) == 3);
    }
    // The first row has no steps. Without SkipEmptyParts its empty text would split into one empty
    // step and end in the QFAIL below.
    for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == "new") {
            // Queued before the click, because the prompt comes up while the click is being
            // handled. In "open add new" this No gives up the added file.
            w.seam.answers.push_back(DialogSeam::Answer::No);
            QTest::mouseClick(ui.newButton, Qt::LeftButton);
        } else if (step == "open" || step == "open-empty") {
            w.seam.openAnswers.push_back({step == "open" ? twoMembers : empty});
            QTest::mouseClick(ui.openButton, Qt::LeftButton);
        } else if (step == "click") {
            // An item view takes its mouse events on the viewport, so the click goes there and not
            // to the list widget itself.
            QTest::mouseClick(ui.memberList->viewport(), Qt::LeftButton, {}, ui.memberList->rowRect(0).center());
        } else if (step == "all") {
            ui.selectAllAction->trigger();
        } else if (step == "invert") {
            ui.invertAction->trigger();
        } else if (step == "delete") {
            QTest::mouseClick(ui.deleteButton, Qt::LeftButton);
        } else if (step == "add") {
            w.seam.openAnswers.push_back({file});
            QTest::mouseClick(ui.addButton, Qt::LeftButton);
        } else if (step == "save") {
            QTest::mouseClick(ui.saveButton, Qt::LeftButton);
        } else if (step == "close") {
            w.seam.answers.push_back(DialogSeam::Answer::No);
            QTest::mouseClick(ui.closeButton, Qt::LeftButton);
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
    }
    // Checked before the state, so that a step that ended in an error box fails with the text of
    // that box and not with a puzzling difference of states.
    QVERIFY2(w.seam.errorCount() == 0, qPrintable(w.seam.texts().join('|')));
    QCOMPARE(groupState(f), expected);
}

void MainWindowTest::aCommandLineLeavesTheCommandsOfWhatItLeaves_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    auto row = [](const char* name, const QStringList& arguments, const char* expected) {
        QTest::newRow(name) << arguments << QString::fromLatin1(expected);
    };
    // Save follows the member count at the end of a command line, changed or not; an
    // archive left without members has nothing to save.
    row("opened", {"two.tbl"}, "save=1 saveas=1 list=1 add=1 rename=0 delete=0 close=1 select=1 listbox=1 modified=0");
    // The same file opened with the Open button leaves Save as and List on (the "open-empty" row
    // above); from a command line both are off.
    row("opened empty", {"empty.tbl"}, "save=0 saveas=0 list=0 add=1 rename=0 delete=0 close=1 select=0 listbox=1 modified=0");
    row("one deleted", {"two.tbl", "/d", "a.bmp"}, "save=1 saveas=1 list=1 add=1 rename=0 delete=0 close=1 select=1 listbox=1 modified=1");
    row("all deleted", {"two.tbl", "/d", "a.bmp", "b.bmp"}, "save=0 saveas=0 list=0 add=1 rename=0 delete=0 close=1 select=0 listbox=1 modified=0");
    row("added", {"c.bmp"}, "save=1 saveas=1 list=1 add=1 rename=1 delete=1 close=1 select=1 listbox=1 modified=1");
}

// The window takes its arguments when it is constructed, so the files must exist before it and
// cannot go in the fixture's own folder. The temporary folder is declared first and so is removed
// only after the window is gone.
void MainWindowTest::aCommandLineLeavesTheCommandsOfWhatItLeaves() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    const QString base = folder.path() + "/";
    testsupport::writeArchive((base + "two.tbl").toStdString(), {{"a.bmp", "aaa"}, {"b.bmp", "bbb"}});
    testsupport::writeArchive((base + "empty.tbl").toStdString(), {});
    {
        QFile bytes(base + "c.bmp");
        QVERIFY(bytes.open(QIODevice::WriteOnly) && bytes.write("ccc", 3) == 3);
    }
    QStringList paths;
    // Only arguments that name files get the folder in front. "/d" and the names after it, a.bmp
    // and b.bmp, go through unchanged, because they name members inside the archive; c.bmp is the
    // one loose file.
    for (const QString& argument : arguments) paths << (argument.endsWith(".tbl") || argument == "c.bmp" ? base + argument : argument);
    WindowFixture w(paths);
    QVERIFY2(w.seam.errorCount() == 0, qPrintable(w.seam.texts().join('|')));
    QCOMPARE(groupState(*w.form), expected);
}

void MainWindowTest::listIsSortedWithoutCaseAndEndsWithTheMarker() {
    WindowFixture w;
    MainWindow& f = *w.form;
    const MainWindowControls& ui = f.controls();
    // "~x" and "zz" sort after "---EOF---" by byte and by letter; the marker still ends the list.
    showMembers(f, {"b.bmp", "~x.bmp", "A.bmp", "a.tga", "zz", "C.wav", "\x83\x65\x83\x4C.bmp"});
    // By plain bytes "C.wav" would come before "a.tga"; with case ignored it follows "b.bmp". The
    // last name is given in CP932 bytes and shown as テキ.
    QCOMPARE(listLines(f), (QStringList{"A.bmp", "a.tga", "b.bmp", "C.wav", "zz", "~x.bmp", "テキ.bmp", "---EOF---"}));
    QCOMPARE(ui.selectionStatus->text(), QStringLiteral("0 files selected        "));
    // Seven members make eight lines: the marker is not counted.
    QCOMPARE(ui.memberStatus->text(), QStringLiteral("7 total files     "));
    showMembers(f, {});
    QCOMPARE(listLines(f), QStringList{"---EOF---"});
    QCOMPARE(ui.memberStatus->text(), QStringLiteral("0 total files     "));
    // Without members there is no smallest offset, and the span is 0.
    QCOMPARE(f.editor().document().session().leadingSpan(), 0u);
    QVERIFY(!f.editor().document().hasMembers());
}

void MainWindowTest::refreshClearsTheSelectionAndTheLeadingSpanIsTheSmallestOffset() {
    WindowFixture w;
    MainWindow& f = *w.form;
    // Read as signed numbers, 0x80000000 would be the smallest of the three (-2147483648); read as
    // unsigned, 0x7FFFFFFF is.
    showMembers(f, {"a", "b", "c"}, {0x80000000u, 0x7FFFFFFFu, 0x90000000u});
    f.controls().memberList->setRowSelected(1, true);
    f.editor().showList({}, editor::ListChange::Scroll::AsReloaded);
    QVERIFY(f.controls().memberList->selectedCount() == 0);
    QCOMPARE(f.editor().document().session().leadingSpan(), 0x7FFFFFFFu);  // unsigned: the top bit makes an offset larger
}

void MainWindowTest::batchedRefreshSelectsNamesAndWritesStatus() {
    WindowFixture w;
    MainWindow& f = *w.form;
    const MainWindowControls& ui = f.controls();
    std::vector<std::string> names;
    // Four digits throughout make the sorted order the order of the numbers, so row i holds m(1000
    // + i): m1005.bmp is row 5 and m1150.bmp row 150.
    for (int i = 0; i < 200; ++i) names.push_back("m" + std::to_string(1000 + i) + ".bmp");
    showMembers(f, names);
    ui.memberList->scrollToRow(120, QAbstractItemView::PositionAtTop);
    const int top = ui.memberList->indexAt(QPoint(0, 0)).row();
    // If the list were still at its top, the later check that the first visible row is kept would
    // pass without proving anything.
    QVERIFY(top > 0);
    // Names are matched without regard to case, so "M1005.BMP" selects row 5. "absent" and
    // "---eof---x" match no line and are passed over, which leaves two selected.
    f.editor().showList({"M1005.BMP", "m1150.bmp", "absent", "---eof---x"}, editor::ListChange::Scroll::KeepFirstVisible);
    QCOMPARE(ui.memberList->selectedCount(), 2);
    QVERIFY(ui.memberList->isRowSelected(5));
    QVERIFY(ui.memberList->isRowSelected(150));
    QCOMPARE(ui.selectionStatus->text(), QStringLiteral("2 files selected        "));
    QCOMPARE(ui.memberStatus->text(), QStringLiteral("200 total files     "));
    QCOMPARE(ui.memberList->indexAt(QPoint(0, 0)).row(), top);
    // The list repaints again, and a later rebuild writes its own status texts.
    QVERIFY(ui.memberList->updatesEnabled());
    f.editor().showList({}, editor::ListChange::Scroll::AsReloaded);
    QCOMPARE(ui.selectionStatus->text(), QStringLiteral("0 files selected        "));
    // The selected name is the last member, row 199, yet Top must show row 0: the selection does
    // not pull the view after it.
    f.editor().showList({"m1199.bmp"}, editor::ListChange::Scroll::Top);
    QCOMPARE(ui.memberList->indexAt(QPoint(0, 0)).row(), 0);
}

void MainWindowTest::captionAndApplicationTitleStayInStep() {
    WindowFixture w;
    MainWindow& f = *w.form;
    QCOMPARE(applicationTitle(), QStringLiteral("MoraPack v.1.04 (eng) "));
    QTest::mouseClick(f.controls().newButton, Qt::LeftButton);
    QCOMPARE(f.windowTitle(), QStringLiteral("無題 - MoraPack v.1.04"));
    QCOMPARE(applicationTitle(), f.windowTitle());
    // The QWindow beneath the widget carries the title given to the window system. windowHandle()
    // is null until that native window exists, so this line relies on the fixture having created
    // it.
    QCOMPARE(f.windowHandle()->title(), f.windowTitle());  // no application suffix added
}

void MainWindowTest::linesCarryTheRawNameBytes() {
    WindowFixture w;
    MainWindow& f = *w.form;
    const MainWindowControls& ui = f.controls();
    // 0x95 0x5C is one kanji whose second byte is a backslash; 0xFF 0x41 is no CP932.
    const std::string kanji = "\x95\x5C.bmp";
    // The escape for 0x41 is simply the letter A: the first byte alone is undecodable.
    const std::string broken = "\xFF\x41.bmp";
    showMembers(f, {kanji, broken});
    // Rows are looked up by the raw bytes, so the test does not depend on how the two names sort.
    // The check below keeps a failed lookup from being used as a row.
    const int kanjiRow = f.editor().list().rowOfName(kanji);
    const int brokenRow = f.editor().list().rowOfName(broken);
    QVERIFY(kanjiRow >= 0 && brokenRow >= 0);
    QCOMPARE(ui.memberList->rowText(kanjiRow), QStringLiteral("表.bmp"));
    QCOMPARE(f.editor().list().nameAt(kanjiRow), kanji);
    // The undecodable byte is shown as the four characters \xFF, followed by the A. The shown text
    // thus has nine characters for a name of six bytes, so the name cannot be read back from it;
    // nameAt must still return the original bytes.
    QCOMPARE(ui.memberList->rowText(brokenRow), QStringLiteral("\\xFFA.bmp"));
    QCOMPARE(f.editor().list().nameAt(brokenRow), broken);
    QCOMPARE(f.editor().list().nameAt(ui.memberList->count() - 1), std::string("---EOF---"));
}

// "Save Wendo List (&J)" does not fit the button of the form's size on one line: the
// button keeps its size, shows the caption on two lines in a smaller font, and says
// it whole as its tool tip. No button's caption runs past its edges.
void MainWindowTest::captionsCutByTheButtonAreToolTips() {
    // The tool tip is needed here although no word is cut: a caption broken over two lines counts
    // too. The loop then measures the other buttons in the same window, line by line and without
    // the "&": a button 75 wide has 67 pixels for a line.
    WindowFixture w;
    QCOMPARE(w.form->controls().listButton->size(), QSize(75, 25));
    // Whole, in whatever lines (here two, with this font).
    QCOMPARE(w.form->controls().listButton->text().replace(QLatin1Char('\n'), QLatin1Char(' ')),
             QStringLiteral("Save Wendo List (&J)"));
    QCOMPARE(w.form->controls().listButton->toolTip(), QStringLiteral("Save Wendo List (J)"));
    for (QPushButton* button : w.form->findChildren<QPushButton*>()) {
        for (const QString& line : QString(button->text()).remove(QLatin1Char('&')).split(QLatin1Char('\n')))
            QVERIFY2(button->fontMetrics().horizontalAdvance(line) <= button->width() - 8, qPrintable(line));
    }
}

// The tests use widgets, so this form of the macro is needed: it creates a QApplication before
// running the slots.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
