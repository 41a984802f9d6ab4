// The Delete command through the real main window: selected members leave the table
// in memory with one sort and reindex, staged files go at once, the pair on disk stays.

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "platform/locked_file.h"
#include "support/ArchiveBuilder.h"
#include "support/WindowFixture.h"

using testsupport::Member;
using testsupport::WindowFixture;
using testsupport::tableNames;
using testsupport::listLines;

namespace {

// The lengths 4, 2, 6, 1 and 5 differ, so a length or an offset identifies its member. In the pack
// they start at 0, 4, 6, 12 and 13.
const std::vector<Member> kMembers = {
    {"a.bmp", "AAAA"}, {"b.tga", "BB"}, {"c.x", "CCCCCC"}, {"d.wav", "D"}, {"e.fam", "EEEEE"},
};

// Replaces what follows the last dot, so "del.tbl" gives "del.pp". The path must have an
// extension: without a dot in the file name, a dot in a folder name would be taken, or the whole
// path kept.
std::string packOf(const std::string& tablePath) { return tablePath.substr(0, tablePath.rfind('.')) + ".pp"; }

// Writes the pair and opens it through the window's own command. The name is fixed, so a second
// call in the same test overwrites the first pair and opens it anew.
std::string openArchive(WindowFixture& window, const std::vector<Member>& members) {
    const std::string path = window.path(QStringLiteral("del.tbl"));
    testsupport::writeArchive(path, members);
    // The answer must be queued before the dialog is asked for, because openFromDialog() takes it
    // during the call.
    window.seam.openAnswers.push_back({QString::fromStdString(path)});
    window.form->editor().openFromDialog();
    return path;
}

std::string stage(WindowFixture& window, const std::string& name, const std::string& bytes) {
    return testsupport::stageMember(*window.form, name, bytes);
}

// Sends a mouse click to the row. Without a modifier it replaces the selection, and with Control
// it adds the row to it.
void clickRow(MainWindow& form, int row, Qt::KeyboardModifiers modifiers = {}) {
    const MainWindowControls& ui = form.controls();
    const QPoint at = ui.memberList->rowRect(row).center();
    // An item view receives its mouse events in the viewport, so the click goes there and not to
    // the list widget.
    QTest::mouseClick(ui.memberList->viewport(), Qt::LeftButton, modifiers, at);
}

// The enabled state of every command group, in a fixed order, with FModified last.
struct EnabledGroups {
    // The order matters: commandState() and the expected values in the tests fill these flags by
    // position, with no names to catch a swap.
    bool save, saveAs, list, add, rename, remove, close, selection, listBox, modified;
    // Needed by QCOMPARE, which compares two states as a whole.
    bool operator==(const EnabledGroups& o) const {
        return save == o.save && saveAs == o.saveAs && list == o.list && add == o.add && rename == o.rename &&
               remove == o.remove && close == o.close && selection == o.selection && listBox == o.listBox &&
               modified == o.modified;
    }
};

// QCOMPARE finds this by argument-dependent lookup, so it must stay in the namespace of
// EnabledGroups. Qt Test frees the text with delete[], which is why it is copied with qstrdup.
char* toString(const EnabledGroups& s) {
    return qstrdup(QStringLiteral("save %1 saveAs %2 list %3 add %4 rename %5 delete %6 close %7 selection %8 "
                                  "listBox %9 modified %10")
                       .arg(s.save).arg(s.saveAs).arg(s.list).arg(s.add).arg(s.rename).arg(s.remove)
                       .arg(s.close).arg(s.selection).arg(s.listBox).arg(s.modified)
                       .toUtf8()
                       .constData());
}

// Reads a group's state and checks that all of its members agree.
bool groupState(std::initializer_list<QObject*> members) {
    // An empty group would give false.
    bool first = true, state = false;
    for (QObject* member : members) {
        // QWidget and QAction share no base with isEnabled(), so the type is tested first. A
        // member that is neither would give a null pointer here.
        const bool enabled = qobject_cast<QWidget*>(member) ? qobject_cast<QWidget*>(member)->isEnabled()
                                                            : qobject_cast<QAction*>(member)->isEnabled();
        // The first member sets the state and the later ones must match it. A mismatch stops the
        // whole program through qFatal, because this helper has no way to fail a single test.
        if (first) state = enabled;
        else if (enabled != state) qFatal("members of one command group disagree");
        first = false;
    }
    return state;
}

// Reads the window in the order of the fields of EnabledGroups. The list box and the modified flag
// have one source each, so they need no agreement check.
EnabledGroups commandState(const MainWindow& f) {
    const MainWindowControls& ui = f.controls();
    return {groupState({ui.saveButton, ui.saveAction}),
            groupState({ui.saveAsButton, ui.saveAsAction}),
            groupState({ui.listButton, ui.listAction}),
            groupState({ui.addButton, ui.addAction, ui.popupAddAction}),
            groupState({ui.renameButton, ui.renameAction, ui.popupRenameAction}),
            groupState({ui.deleteButton, ui.deleteAction, ui.popupDeleteAction}),
            groupState({ui.closeButton, ui.closeAction}),
            groupState({ui.popupSelectAllAction, ui.selectAllAction, ui.popupInvertAction, ui.invertAction}),
            ui.memberList->isEnabled(),
            f.editor().document().isModified()};
}

}  // namespace

class DeleteTest : public QObject {
    Q_OBJECT

private slots:
    // Removes three of five members that are not all neighbours, which shows that the remaining
    // records are moved together correctly.
    void deletesTheSelectedMembers() {
        WindowFixture window;
        const std::string path = openArchive(window, kMembers);
        MainWindow& form = *window.form;
        // The pair's bytes are taken before the delete, to show later that a delete changes the
        // table in memory and leaves the files to a save.
        const std::string tableBefore = testsupport::readFile(path);
        const std::string packBefore = testsupport::readFile(packOf(path));
        const std::uint32_t usedBefore = form.editor().document().table()->used();
        const std::uint32_t capacityBefore = form.editor().document().table()->capacity();
        // Rows 0, 2 and 3 are a.bmp, c.x and d.wav.
        clickRow(form, 0);
        clickRow(form, 2, Qt::ControlModifier);
        clickRow(form, 3, Qt::ControlModifier);

        QTest::mouseClick(form.controls().deleteButton, Qt::LeftButton);

        QCOMPARE(tableNames(form), (std::vector<std::string>{"b.tga", "e.fam"}));
        // Each removed record gives back 80, so three of them lower used() by 240, while the
        // capacity stays as it was.
        QCOMPARE(form.editor().document().table()->used(), usedBefore - 3 * 80);
        QCOMPARE(form.editor().document().table()->capacity(), capacityBefore);
        // The survivors keep their places in the pack and their lengths.
        QCOMPARE(form.editor().document().table()->packOffset(0), 4u);
        QCOMPARE(form.editor().document().table()->storedLength(0), 2u);
        // e.fam still starts at 4 + 2 + 6 + 1 = 13, although the members before it have left the
        // table: a delete does not close the gaps in the pack.
        QCOMPARE(form.editor().document().table()->packOffset(1), 13u);
        QCOMPARE(form.editor().document().table()->storedLength(1), 5u);
        QCOMPARE(listLines(form), (QStringList{"b.tga", "e.fam", "---EOF---"}));
        QCOMPARE(form.controls().memberList->selectedCount(), 0);
        QCOMPARE(form.controls().selectionStatus->text(), QStringLiteral("0 files selected        "));
        QCOMPARE(form.controls().memberStatus->text(), QStringLiteral("2 total files     "));
        // In field order, rename and delete are the two that are off, since no line is selected
        // any more; the archive is modified and can be saved.
        QCOMPARE(commandState(form), (EnabledGroups{true, true, true, true, false, false, true, true, true, true}));
        // No override cursor may remain set once the command has finished.
        QVERIFY(!QGuiApplication::overrideCursor());
        // Nothing on disk changed.
        QCOMPARE(testsupport::readFile(path), tableBefore);
        QCOMPARE(testsupport::readFile(packOf(path)), packBefore);
        QVERIFY(window.seam.boxes.empty());
    }

    // A staged member is one whose bytes lie in a file of their own until the next save. Deleting
    // it has to remove that file, and must not touch the file of another staged member.
    void deletingAStagedMemberRemovesItsFile() {
        WindowFixture window;
        openArchive(window, kMembers);
        MainWindow& form = *window.form;
        const std::string kept = stage(window, "f.avi", "FFF");
        const std::string gone = stage(window, "g.avi", "GGGG");
        QVERIFY(platform::fileExists(kept));
        QVERIFY(platform::fileExists(gone));
        // The row is looked up by name, so the test does not depend on where the list puts a newly
        // staged member.
        const int row = form.editor().list().rowOfName("g.avi");
        clickRow(form, row);
        // Adds a member stored in the pack to the selection, so one delete handles both kinds.
        clickRow(form, form.editor().list().rowOfName("a.bmp"), Qt::ControlModifier);

        // Goes through the menu action here, where the test before used the button.
        form.controls().deleteAction->trigger();

        QVERIFY(!platform::fileExists(gone));
        QVERIFY(platform::fileExists(kept));
        QCOMPARE(tableNames(form), (std::vector<std::string>{"b.tga", "c.x", "d.wav", "e.fam", "f.avi"}));
        // The index is looked up after the delete, because removing records shifts the places of
        // those behind them.
        const int f = form.editor().document().table()->findByName("f.avi");
        // The survivor's record must still lead to its own file after the move, or the next save
        // would read the wrong bytes.
        QCOMPARE(form.editor().document().table()->stagedPath(f), kept);
        QVERIFY(form.editor().document().table()->hasStagedFiles());
        QCOMPARE(form.editor().document().session().leadingSpan(), 0u);
    }

    // Emptying an archive clears the modified flag, although staging a member had set it just
    // before.
    void deletingEveryMemberLeavesAnUnmodifiedEmptyArchive() {
        WindowFixture window;
        openArchive(window, kMembers);
        MainWindow& form = *window.form;
        const std::string staged = stage(window, "z.bmp", "Z");
        QVERIFY(form.editor().document().isModified());
        form.controls().selectAllAction->trigger();

        form.controls().popupDeleteAction->trigger();

        QCOMPARE(form.editor().document().table()->entryCount(), 0u);
        // With no entries left, used() is 2048, the part of the table that does not depend on the
        // members.
        QCOMPARE(form.editor().document().table()->used(), 2048u);
        QVERIFY(!platform::fileExists(staged));
        QCOMPARE(listLines(form), QStringList{"---EOF---"});
        QCOMPARE(form.controls().selectionStatus->text(), QStringLiteral("0 files selected        "));
        QCOMPARE(form.controls().memberStatus->text(), QStringLiteral("0 total files     "));
        // Add and close stay on, as does the list box itself; saving, listing and selecting have
        // nothing to work on.
        QCOMPARE(commandState(form), (EnabledGroups{false, false, false, true, false, false, true, false, true, false}));
        QCOMPARE(form.editor().document().session().leadingSpan(), 0u);

        // Nothing is left to save: closing asks nothing.
        form.editor().closeArchive();
        QVERIFY(window.seam.boxes.empty());
        QVERIFY(!form.editor().document().table());
    }

    void onlyTheExactNameIsRemoved() {
        // Lines that differ in letter case name different members.
        WindowFixture window;
        openArchive(window, {{"A.BMP", "1"}, {"a.bmp", "22"}, {"b.bmp", "333"}});
        MainWindow& form = *window.form;
        // Searches for the row by exact name, so the test does not assume how the list orders
        // names that differ in case.
        int row = -1;
        for (int r = 0; r < form.controls().memberList->count(); ++r)
            if (form.editor().list().nameAt(r) == "a.bmp") row = r;
        QVERIFY(row >= 0);
        clickRow(form, row);
        QTest::mouseClick(form.controls().deleteButton, Qt::LeftButton);
        QCOMPARE(tableNames(form), (std::vector<std::string>{"A.BMP", "b.bmp"}));
        // A.BMP holds one byte and a.bmp two, so a length of 1 proves that the right record was
        // kept and not just a fitting name.
        QCOMPARE(form.editor().document().table()->storedLength(0), 1u);
    }

    void aNameTheTableHoldsTwice() {
        // A damaged table may name two records alike: each selected line takes the
        // first record of its name that is still there.
        WindowFixture window;
        // The two records are alike in name and content, so the names left and their number are
        // what can be checked.
        openArchive(window, {{"a.bmp", "1"}, {"a.bmp", "1"}, {"b.bmp", "22"}});
        MainWindow& form = *window.form;
        QCOMPARE(listLines(form), (QStringList{"a.bmp", "a.bmp", "b.bmp", "---EOF---"}));
        // One selected line removes one record, even though two bear its name.
        clickRow(form, 1);
        QTest::mouseClick(form.controls().deleteButton, Qt::LeftButton);
        QCOMPARE(tableNames(form), (std::vector<std::string>{"a.bmp", "b.bmp"}));
        form.controls().selectAllAction->trigger();
        QTest::mouseClick(form.controls().deleteButton, Qt::LeftButton);
        QCOMPARE(form.editor().document().table()->entryCount(), 0u);

        // Opening again asks nothing, since the emptied archive counts as unmodified.
        openArchive(window, {{"a.bmp", "1"}, {"a.bmp", "1"}, {"b.bmp", "22"}});
        clickRow(form, 0);
        // With both lines selected, the second one finds the first record already gone and takes
        // the other, so both disappear.
        clickRow(form, 1, Qt::ControlModifier);
        QTest::mouseClick(form.controls().deleteButton, Qt::LeftButton);
        QCOMPARE(tableNames(form), (std::vector<std::string>{"b.bmp"}));
    }

    void nothingChangesWhenNothingIsRemoved() {
        // Delete reached with no member line selected (its menu item is called while
        // only the end marker was clicked): nothing of the archive or the window changes.
        WindowFixture window;
        openArchive(window, kMembers);
        MainWindow& form = *window.form;
        clickRow(form, 1);
        // The last row is the end marker. Clicking it drops the selection of row 1 and selects
        // nothing itself.
        clickRow(form, form.controls().memberList->count() - 1);
        QCOMPARE(form.controls().memberList->selectedCount(), 0);
        // Taken after the clicks, so that a difference later can come from the delete alone.
        const EnabledGroups before = commandState(form);
        const std::uint32_t used = form.editor().document().table()->used();

        // Called on the editor directly, so the result does not depend on whether the window has
        // the button enabled.
        form.editor().deleteSelected(testsupport::selectedMarks(form));

        QCOMPARE(commandState(form), before);
        QCOMPARE(form.editor().document().table()->entryCount(), 5u);
        QCOMPARE(form.editor().document().table()->used(), used);
        QCOMPARE(form.controls().selectionStatus->text(), QStringLiteral("0 files selected        "));
        QVERIFY(!form.editor().document().isModified());
    }

    void theEndMarkerIsNeverLookedAt() {
        // Even a selected marker (the program never leaves one) removes nothing, and a
        // member that happens to bear the marker's name stays.
        WindowFixture window;
        // The first member bears the same text as the marker line, so a delete that looked up the
        // marker's text as a name would remove it.
        openArchive(window, {{"---EOF---", "M"}, {"a.bmp", "A"}});
        MainWindow& form = *window.form;
        // Two members and the marker.
        QCOMPARE(form.controls().memberList->count(), 3);
        {
            // Keeps the list's signals from the window while the marker is selected, so the window
            // cannot react and undo the selection. The braces end the blocking before the delete.
            const QSignalBlocker blocker(form.controls().memberList);
            // Rows count from 0, so row 2 is the marker.
            form.controls().memberList->setRowSelected(2, true);
        }
        form.editor().deleteSelected(testsupport::selectedMarks(form));
        QCOMPARE(form.editor().document().table()->entryCount(), 2u);
        QVERIFY(!form.editor().document().isModified());
    }

    void aDeleteMarksTheArchiveModified() {
        WindowFixture window;
        openArchive(window, kMembers);
        MainWindow& form = *window.form;
        QVERIFY(!form.editor().document().isModified());
        // An archive just opened has nothing to save, which makes the change after the delete
        // visible.
        QVERIFY(!form.controls().saveButton->isEnabled());
        clickRow(form, 2);
        QTest::mouseClick(form.controls().deleteButton, Qt::LeftButton);
        QVERIFY(form.editor().document().isModified());
        QVERIFY(form.controls().saveButton->isEnabled());
        // Closing now offers to save.
        window.seam.answers.push_back(DialogSeam::Answer::Cancel);
        // The scripted Cancel answers the question about saving, so the archive must still be open
        // afterwards.
        form.editor().closeArchive();
        QCOMPARE(window.seam.boxes.size(), std::size_t(1));
        QVERIFY(form.editor().document().table());
    }
};

QTEST_MAIN(DeleteTest)
#include "tst_delete.moc"
