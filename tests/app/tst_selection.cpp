// Select all, Invert, the end marker kept out of every selection the user makes, and
// the list's popup menu, through the real main window on the offscreen platform.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <set>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "support/ArchiveBuilder.h"
#include "support/WindowFixture.h"

using testsupport::Member;
using testsupport::WindowFixture;

namespace {

// Status texts are compared exactly, as the count followed directly by this string, so its
// trailing blanks count: trimming them here or in the label breaks the match.
const QString kSelectedSuffix = QStringLiteral(" files selected        ");

// Pads the number to three digits, so 7 gives "m007.bmp" and name order agrees with row order up
// to 999.
std::string memberName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "m%03d.bmp", i);
    return name;
}

// Opens a fresh archive of `count` members named m000.bmp, m001.bmp, ... through Open.
void openArchive(WindowFixture& window, int count) {
    std::vector<Member> members;
    // Lengths grow by one with the row (10, 11, 12, ...), so no two members have the same content.
    for (int i = 0; i < count; ++i) members.push_back({memberName(i), std::string(10 + i, 'x')});
    const std::string path = window.path(QStringLiteral("sel.tbl"));
    testsupport::writeArchive(path, members);
    // The answer has to be queued before openFromDialog() runs, because the scripted dialog cannot
    // wait for one.
    window.seam.openAnswers.push_back({QString::fromStdString(path)});
    window.form->editor().openFromDialog();
    // The extra row is the end marker, so it sits at row `count`. A failed QCOMPARE returns only
    // from this helper; the calling test still goes on.
    QCOMPARE(window.form->controls().memberList->count(), count + 1);
}

// Asks the view about its whole row range, marker included. A marker wrongly selected in an
// archive of 60 would therefore show up as row 60 and spoil the comparison.
std::set<int> selectedRows(const MainWindow& form) {
    std::set<int> rows;
    for (int row = 0; row < form.controls().memberList->count(); ++row)
        if (form.controls().memberList->isRowSelected(row)) rows.insert(row);
    return rows;
}

QPoint rowCenter(const MainWindow& form, int row) {
    return form.controls().memberList->rowRect(row).center();
}

// Scrolling comes first because the row's rectangle depends on the scroll position, and a click
// outside the viewport would miss the row. The list may therefore move, so tests that check the
// top line scroll again after their clicks.
void clickRow(MainWindow& form, int row, Qt::KeyboardModifiers modifiers = {}) {
    const MainWindowControls& ui = form.controls();
    ui.memberList->scrollToRow(row);
    QTest::mouseClick(ui.memberList->viewport(), Qt::LeftButton, modifiers, rowCenter(form, row));
}

// Takes the row under the viewport's top left pixel; with no row there the invalid index gives -1.
int firstVisibleRow(const MainWindow& form) { return form.controls().memberList->indexAt(QPoint(0, 0)).row(); }

// Rename and Delete follow the selection, in all three places each.
void verifySelectionCommands(const MainWindow& form, bool enabled) {
    const MainWindowControls& ui = form.controls();
    // Takes the six controls one at a time, since a button, its menu action and its popup action
    // are separate objects. The first mismatch ends the helper.
    QCOMPARE(ui.renameButton->isEnabled(), enabled);
    QCOMPARE(ui.renameAction->isEnabled(), enabled);
    QCOMPARE(ui.popupRenameAction->isEnabled(), enabled);
    QCOMPARE(ui.deleteButton->isEnabled(), enabled);
    QCOMPARE(ui.deleteAction->isEnabled(), enabled);
    QCOMPARE(ui.popupDeleteAction->isEnabled(), enabled);
}

// Both ends are included: range(0, 59) is 60 rows and range(3, 3) is one. A last row below the
// first gives an empty set.
std::set<int> range(int first, int last) {
    std::set<int> rows;
    for (int row = first; row <= last; ++row) rows.insert(row);
    return rows;
}

}  // namespace

// Qt Test runs the private slots as separate tests, and each builds its own window and archive, so
// no selection or scroll position passes from one to the next. Within a test the steps depend on
// each other: a click sets the anchor and current row that the next Shift+click or key press
// starts from.
class SelectionTest : public QObject {
    Q_OBJECT

private slots:
    void selectAllTakesEveryMemberButTheMarker() {
        WindowFixture window;
        openArchive(window, 60);
        MainWindow& form = *window.form;
        verifySelectionCommands(form, false);
        // Scrolled into the middle: the same line stays on top.
        form.controls().memberList->scrollToRow(20, QAbstractItemView::PositionAtTop);
        const int top = firstVisibleRow(form);
        // Without a list that really scrolled, the later comparison with `top` would hold at 0 and
        // prove nothing. The 60 members are there to overflow the window.
        QVERIFY(top > 0);

        form.controls().selectAllAction->trigger();
        QCOMPARE(selectedRows(form), range(0, 59));
        QCOMPARE(form.controls().selectionStatus->text(), QStringLiteral("60") + kSelectedSuffix);
        verifySelectionCommands(form, true);
        QCOMPARE(firstVisibleRow(form), top);

        // The popup's twin does the same from a partial selection.
        clickRow(form, 5);
        // clickRow(5) may have moved the list, so it goes back to the place where `top` was taken.
        form.controls().memberList->scrollToRow(20, QAbstractItemView::PositionAtTop);
        form.controls().popupSelectAllAction->trigger();
        QCOMPARE(selectedRows(form), range(0, 59));
        QCOMPARE(firstVisibleRow(form), top);
    }

    void invertTwiceGivesTheSelectionBack() {
        WindowFixture window;
        openArchive(window, 60);
        MainWindow& form = *window.form;
        clickRow(form, 2);
        clickRow(form, 4, Qt::ControlModifier);
        clickRow(form, 5, Qt::ControlModifier);
        // Row 59 is the last member, directly above the marker, so the inversion is also tried at
        // that edge.
        clickRow(form, 59, Qt::ControlModifier);
        const std::set<int> chosen = {2, 4, 5, 59};
        QCOMPARE(selectedRows(form), chosen);
        // Must follow the clicks, as the one on row 59 scrolled the list down.
        form.controls().memberList->scrollToRow(30, QAbstractItemView::PositionAtTop);
        const int top = firstVisibleRow(form);

        form.controls().invertAction->trigger();
        // Of 60 members 4 were chosen, so 56 remain. The marker at row 60 was unselected too, but
        // must not come in with them.
        std::set<int> inverted = range(0, 59);
        for (int row : chosen) inverted.erase(row);
        QCOMPARE(selectedRows(form), inverted);
        QCOMPARE(form.controls().selectionStatus->text(), QStringLiteral("56") + kSelectedSuffix);
        verifySelectionCommands(form, true);
        QCOMPARE(firstVisibleRow(form), top);

        // Goes through the popup action this time, so both entries are tried and the second undoes
        // the first.
        form.controls().popupInvertAction->trigger();
        QCOMPARE(selectedRows(form), chosen);
        QCOMPARE(form.controls().selectionStatus->text(), QStringLiteral("4") + kSelectedSuffix);
        QCOMPARE(firstVisibleRow(form), top);

        // The user's next Shift+click starts from a clean selection, not from what the
        // inversion left half-done.
        form.controls().invertAction->trigger();
        // The 56 inverted rows are still selected here. This plain click has to drop them and make
        // row 10 the anchor for the Shift+click.
        clickRow(form, 10);
        clickRow(form, 12, Qt::ShiftModifier);
        QCOMPARE(selectedRows(form), range(10, 12));
    }

    void invertOfEverythingLeavesNothing() {
        WindowFixture window;
        openArchive(window, 3);
        MainWindow& form = *window.form;
        form.controls().invertAction->trigger();
        QCOMPARE(selectedRows(form), range(0, 2));
        verifySelectionCommands(form, true);
        form.controls().invertAction->trigger();
        QCOMPARE(selectedRows(form), std::set<int>{});
        QCOMPARE(form.controls().selectionStatus->text(), QStringLiteral("0") + kSelectedSuffix);
        verifySelectionCommands(form, false);
    }

    void aClickOnTheEndMarkerSelectsNothing() {
        WindowFixture window;
        openArchive(window, 4);
        MainWindow& form = *window.form;
        clickRow(form, 1);
        verifySelectionCommands(form, true);
        // With four members the marker is row 4. The click clears row 1 like a click on another
        // row would, but puts nothing in its place.
        clickRow(form, 4);
        QCOMPARE(selectedRows(form), std::set<int>{});
        QCOMPARE(form.controls().selectionStatus->text(), QStringLiteral("0") + kSelectedSuffix);
        verifySelectionCommands(form, false);

        // Ctrl+click on the marker keeps the members chosen before.
        clickRow(form, 0);
        clickRow(form, 2, Qt::ControlModifier);
        clickRow(form, 4, Qt::ControlModifier);
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(selectedRows(form), (std::set<int>{0, 2}));
        QCOMPARE(form.controls().selectionStatus->text(), QStringLiteral("2") + kSelectedSuffix);
    }

    void shiftRangeDownToTheEndMarker() {
        WindowFixture window;
        openArchive(window, 8);
        MainWindow& form = *window.form;
        clickRow(form, 3);
        // Rows 3 to 8 are six, but row 8 is the marker, so five members stay selected.
        clickRow(form, 8, Qt::ShiftModifier);
        QCOMPARE(selectedRows(form), range(3, 7));
        QCOMPARE(form.controls().selectionStatus->text(), QStringLiteral("5") + kSelectedSuffix);
        verifySelectionCommands(form, true);

        // Shift+click back up: the range shrinks to it, nothing of the longer range stays.
        clickRow(form, 5, Qt::ShiftModifier);
        // The anchor is still row 3 after the trip to the marker, which leaves rows 3, 4 and 5.
        QCOMPARE(selectedRows(form), range(3, 5));
        QCOMPARE(form.controls().selectionStatus->text(), QStringLiteral("3") + kSelectedSuffix);
    }

    void keyboardCannotSelectTheEndMarker() {
        WindowFixture window;
        openArchive(window, 5);
        MainWindow& form = *window.form;
        form.controls().memberList->setFocus();
        clickRow(form, 3);
        QTest::keyClick(form.controls().memberList, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(selectedRows(form), range(3, 4));
        QTest::keyClick(form.controls().memberList, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(selectedRows(form), range(3, 4));
        // The marker can be the current row though it is not selected. That is why two Up presses
        // follow: the first goes from 5 to 4 and changes no selection, the second reaches 3 and
        // drops row 4.
        QCOMPARE(form.controls().memberList->currentRow(), 5);
        QTest::keyClick(form.controls().memberList, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(selectedRows(form), range(3, 4));
        QTest::keyClick(form.controls().memberList, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(selectedRows(form), range(3, 3));
        // A plain move onto the marker leaves nothing selected.
        QTest::keyClick(form.controls().memberList, Qt::Key_End);
        QCOMPARE(selectedRows(form), std::set<int>{});
        QCOMPARE(form.controls().selectionStatus->text(), QStringLiteral("0") + kSelectedSuffix);
        verifySelectionCommands(form, false);
    }

    void rightButtonOpensThePopupAtThePointer() {
        WindowFixture window;
        openArchive(window, 5);
        MainWindow& form = *window.form;
        clickRow(form, 1);
        const QPoint at = rowCenter(form, 3);
        QTest::mouseClick(form.controls().memberList->viewport(), Qt::RightButton, {}, at);
        QTRY_VERIFY(form.controls().popupMenu->isVisible());
        // A popup is a window of its own, placed in screen coordinates, so the click point is
        // mapped from the viewport first.
        QCOMPARE(form.controls().popupMenu->pos(), form.controls().memberList->viewport()->mapToGlobal(at));
        // The right button leaves the selection alone; the popup's items follow their
        // main-menu twins.
        QCOMPARE(selectedRows(form), std::set<int>{1});
        QCOMPARE(form.controls().popupRenameAction->isEnabled(), form.controls().renameAction->isEnabled());
        QCOMPARE(form.controls().popupDeleteAction->isEnabled(), form.controls().deleteAction->isEnabled());
        QCOMPARE(form.controls().popupAddAction->isEnabled(), form.controls().addAction->isEnabled());
        QCOMPARE(form.controls().popupSelectAllAction->isEnabled(), form.controls().selectAllAction->isEnabled());
        // A menu left open would let the second isVisible() check below pass without a new
        // opening.
        form.controls().popupMenu->hide();

        // Also with nothing selected.
        clickRow(form, 5);
        // Row 5 is the marker, so clicking it is the way to an empty selection here.
        QCOMPARE(selectedRows(form), std::set<int>{});
        QTest::mouseClick(form.controls().memberList->viewport(), Qt::RightButton, {}, rowCenter(form, 0));
        QTRY_VERIFY(form.controls().popupMenu->isVisible());
        QVERIFY(!form.controls().popupRenameAction->isEnabled());
        QVERIFY(!form.controls().popupDeleteAction->isEnabled());
        form.controls().popupMenu->hide();
    }

    void otherButtonsOpenNothing_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }
    void otherButtonsOpenNothing() {
        QFETCH(Qt::MouseButton, button);
        WindowFixture window;
        openArchive(window, 5);
        MainWindow& form = *window.form;
        QTest::mouseClick(form.controls().memberList->viewport(), button, {}, rowCenter(form, 2));
        // There is no event to wait for when nothing should happen, so the event loop gets 50 ms
        // in which a late popup could appear.
        QTest::qWait(50);
        QVERIFY(!form.controls().popupMenu->isVisible());
        // The handler itself, with the same buttons.
        QTest::mouseRelease(form.controls().memberList->viewport(), button, {}, rowCenter(form, 2));
        QVERIFY(!form.controls().popupMenu->isVisible());
        // A right release without a press opens the menu at once. This shows that the two checks
        // above were quiet because of the button, not because a lone release is ignored.
        QTest::mouseRelease(form.controls().memberList->viewport(), Qt::RightButton, {}, rowCenter(form, 2));
        QVERIFY(form.controls().popupMenu->isVisible());
        form.controls().popupMenu->hide();
    }
};

// Supplies main() with the application object. The moc file is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SelectionTest)
#include "tst_selection.moc"
