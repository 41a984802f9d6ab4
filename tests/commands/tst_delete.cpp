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

// The lengths 4, 2, 6, 1 and 5 all differ, so a stored length tells which member a record belongs
// to. Packed in this order the members start at 0, 4, 6, 12 and 13.
const std::vector<Member> kMembers = {
    {"a.bmp", "AAAA"}, {"b.tga", "BB"}, {"c.x", "CCCCCC"}, {"d.wav", "D"}, {"e.fam", "EEEEE"},
};

// Swaps what follows the last dot: "del.tbl" becomes "del.pp". A path without a dot just gets
// ".pp" added.
std::string packOf(const std::string& tablePath) { return tablePath.substr(0, tablePath.rfind('.')) + ".pp"; }

// Writes a pair and opens it through the window's own Open command. A second call in one test
// writes over the same del.tbl.
std::string openArchive(WindowFixture& window, const std::vector<Member>& members) {
    const std::string path = window.path(QStringLiteral("del.tbl"));
    testsupport::writeArchive(path, members);
    // The answer has to be queued before the command runs, since the scripted dialog takes it
    // during the call. An answer is a list of paths; here it has one.
    window.seam.openAnswers.push_back({QString::fromStdString(path)});
    window.form->openFromDialog();
    return path;
}

std::string stage(WindowFixture& window, const std::string& name, const std::string& bytes) {
    return testsupport::stageMember(*window.form, name, bytes);
}

// Sends a real mouse click, so the list's own selection rules apply: a plain click replaces the
// selection, and one with Control adds a row to it.
void clickRow(MainWindow& form, int row, Qt::KeyboardModifiers modifiers = {}) {
    const MainWindowControls& ui = form.controls();
    const QPoint at = ui.ListBox1->rowRect(row).center();
    // rowRect() is used as viewport coordinates, so the event goes to the viewport and not to the
    // list widget around it.
    QTest::mouseClick(ui.ListBox1->viewport(), Qt::LeftButton, modifiers, at);
}

// The enabled state of every command group, in a fixed order, with FModified last.
struct EnabledGroups {
    // The tests fill this struct by position, so the order of the fields must match both
    // commandState() and the literals in the tests; inserting a field in the middle would silently
    // shift their meaning.
    bool save, saveAs, list, add, rename, remove, close, selection, listBox, modified;
    bool operator==(const EnabledGroups& o) const {
        return save == o.save && saveAs == o.saveAs && list == o.list && add == o.add && rename == o.rename &&
               remove == o.remove && close == o.close && selection == o.selection && listBox == o.listBox &&
               modified == o.modified;
    }
};

// QCOMPARE finds this by argument lookup and prints both states when they differ. QTest frees the
// text with delete[], hence qstrdup. QString reads two digits after a percent sign, so %10 is not
// taken for %1 and a zero.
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
    // The first member sets the expected state and the rest must match it; an empty list gives
    // false.
    bool first = true, state = false;
    for (QObject* member : members) {
        // Buttons are widgets and menu items are actions, with no common isEnabled(), so the cast
        // decides which one is asked. A member that is neither would be dereferenced as a null
        // QAction.
        const bool enabled = qobject_cast<QWidget*>(member) ? qobject_cast<QWidget*>(member)->isEnabled()
                                                            : qobject_cast<QAction*>(member)->isEnabled();
        // QVERIFY returns without a value and so cannot be used in a function that returns bool.
        // qFatal ends the whole test program instead: an enabled button beside a disabled menu
        // item stops the run.
        if (first) state = enabled;
        else if (enabled != state) qFatal("members of one command group disagree");
        first = false;
    }
    return state;
}

// Gathers the buttons and menu items that belong to one command into one flag. The last two fields
// are no groups: the list box stands alone, and the modified flag comes from the form.
EnabledGroups commandState(const MainWindow& f) {
    const MainWindowControls& ui = f.controls();
    return {groupState({ui.Save1, ui.Save2}),
            groupState({ui.SaveAs1, ui.SaveAs2}),
            groupState({ui.List1, ui.List2}),
            groupState({ui.Add1, ui.Add2, ui.Add3}),
            groupState({ui.Rename1, ui.Rename2, ui.Rename3}),
            groupState({ui.Delete1, ui.Delete2, ui.Delete3}),
            groupState({ui.Close1, ui.Close2}),
            groupState({ui.SelectAll1, ui.SelectAll2, ui.SelectTurn1, ui.SelectTurn2}),
            ui.ListBox1->isEnabled(),
            f.isModified()};
}

}  // namespace

// Test slots with a WindowFixture of their own; the helpers above open a pair in it and click in
// the list as a user would.
class DeleteTest : public QObject {
    Q_OBJECT

private slots:
    void deletesTheSelectedMembers() {
        WindowFixture window;
        const std::string path = openArchive(window, kMembers);
        MainWindow& form = *window.form;
        // Both files are read before the command, so the end of the test can show that deleting
        // wrote nothing to disk.
        const std::string tableBefore = testsupport::readFile(path);
        const std::string packBefore = testsupport::readFile(packOf(path));
        const std::uint32_t usedBefore = form.table()->used();
        const std::uint32_t capacityBefore = form.table()->capacity();
        // Picks a.bmp, then adds c.x and d.wav, so one delete covers a lone row and two
        // neighbours.
        clickRow(form, 0);
        clickRow(form, 2, Qt::ControlModifier);
        clickRow(form, 3, Qt::ControlModifier);

        QTest::mouseClick(form.controls().Delete1, Qt::LeftButton);

        QCOMPARE(tableNames(form), (std::vector<std::string>{"b.tga", "e.fam"}));
        // A record takes 80 bytes, so three deletions lower used() by 240, while the capacity
        // stays as it was.
        QCOMPARE(form.table()->used(), usedBefore - 3 * 80);
        QCOMPARE(form.table()->capacity(), capacityBefore);
        // The survivors keep their places in the pack and their lengths.
        QCOMPARE(form.table()->packOffset(0), 4u);
        QCOMPARE(form.table()->storedLength(0), 2u);
        // e.fam still starts after the four members packed before it: 4 + 2 + 6 + 1 = 13. Deleting
        // drops records and does not repack, so the offsets must not close up.
        QCOMPARE(form.table()->packOffset(1), 13u);
        QCOMPARE(form.table()->storedLength(1), 5u);
        QCOMPARE(listLines(form), (QStringList{"b.tga", "e.fam", "---EOF---"}));
        QCOMPARE(form.controls().ListBox1->selectedCount(), 0);
        QCOMPARE(form.controls().StatusPanel0->text(), QStringLiteral("0 files selected        "));
        QCOMPARE(form.controls().StatusPanel1->text(), QStringLiteral("2 total files     "));
        // With no row selected afterwards, rename and delete are off; save is on because the
        // archive now counts as modified.
        QCOMPARE(commandState(form), (EnabledGroups{true, true, true, true, false, false, true, true, true, true}));
        // A null pointer means that no override cursor was left set on the application.
        QVERIFY(!QGuiApplication::overrideCursor());
        // Nothing on disk changed.
        QCOMPARE(testsupport::readFile(path), tableBefore);
        QCOMPARE(testsupport::readFile(packOf(path)), packBefore);
        QVERIFY(window.seam.boxes.empty());
    }

    // Mixes a staged member and one from the pack in a single delete: the staged file has to go,
    // while the other staged member keeps its file and its path.
    void deletingAStagedMemberRemovesItsFile() {
        WindowFixture window;
        openArchive(window, kMembers);
        MainWindow& form = *window.form;
        const std::string kept = stage(window, "f.avi", "FFF");
        const std::string gone = stage(window, "g.avi", "GGGG");
        QVERIFY(platform::fileExists(kept));
        QVERIFY(platform::fileExists(gone));
        const int row = form.indexOfLine("g.avi");
        clickRow(form, row);
        clickRow(form, form.indexOfLine("a.bmp"), Qt::ControlModifier);

        // Delete2 is the menu action; together the tests go through Delete1, Delete2 and Delete3,
        // so the three entry points are covered.
        form.controls().Delete2->trigger();

        QVERIFY(!platform::fileExists(gone));
        QVERIFY(platform::fileExists(kept));
        QCOMPARE(tableNames(form), (std::vector<std::string>{"b.tga", "c.x", "d.wav", "e.fam", "f.avi"}));
        // Looked up by name because the removals before it moved f.avi to another index. Its
        // staged path must have moved along with the record.
        const int f = form.table()->findByName("f.avi");
        QCOMPARE(form.table()->stagedPath(f), kept);
        QVERIFY(form.table()->hasStagedFiles());
        QCOMPARE(form.keptLeadingSpan(), 0u);
    }

    void deletingEveryMemberLeavesAnUnmodifiedEmptyArchive() {
        WindowFixture window;
        openArchive(window, kMembers);
        MainWindow& form = *window.form;
        const std::string staged = stage(window, "z.bmp", "Z");
        // Staging alone already marks the archive modified, so the cleared flag further down is
        // the work of the delete.
        QVERIFY(form.isModified());
        form.controls().SelectAll2->trigger();

        form.controls().Delete3->trigger();

        QCOMPARE(form.table()->entryCount(), 0u);
        // A table without records still counts 2048 bytes as used, so used() is not simply 80
        // times the number of records.
        QCOMPARE(form.table()->used(), 2048u);
        QVERIFY(!platform::fileExists(staged));
        QCOMPARE(listLines(form), QStringList{"---EOF---"});
        QCOMPARE(form.controls().StatusPanel0->text(), QStringLiteral("0 files selected        "));
        QCOMPARE(form.controls().StatusPanel1->text(), QStringLiteral("0 total files     "));
        // An emptied archive stays open with only add, close and the list box enabled, and it
        // counts as unmodified even though the pair on disk still holds its members.
        QCOMPARE(commandState(form), (EnabledGroups{false, false, false, true, false, false, true, false, true, false}));
        QCOMPARE(form.keptLeadingSpan(), 0u);

        // Nothing is left to save: closing asks nothing.
        form.closeOpenArchive();
        QVERIFY(window.seam.boxes.empty());
        QVERIFY(!form.table());
    }

    void onlyTheExactNameIsRemoved() {
        // Lines that differ in letter case name different members.
        WindowFixture window;
        openArchive(window, {{"A.BMP", "1"}, {"a.bmp", "22"}, {"b.bmp", "333"}});
        MainWindow& form = *window.form;
        int row = -1;
        // Compares the bytes of each line, so "A.BMP" is passed over and the row found is that of
        // the lower-case name, wherever the sort put it.
        for (int r = 0; r < form.controls().ListBox1->count(); ++r)
            if (form.lineBytes(r) == "a.bmp") row = r;
        QVERIFY(row >= 0);
        clickRow(form, row);
        QTest::mouseClick(form.controls().Delete1, Qt::LeftButton);
        QCOMPARE(tableNames(form), (std::vector<std::string>{"A.BMP", "b.bmp"}));
        // The lengths 1, 2 and 3 tell the members apart: a 1 here proves that the record left is
        // the one of A.BMP.
        QCOMPARE(form.table()->storedLength(0), 1u);
    }

    void aNameTheTableHoldsTwice() {
        // A damaged table may name two records alike: each selected line takes the
        // first record of its name that is still there.
        WindowFixture window;
        openArchive(window, {{"a.bmp", "1"}, {"a.bmp", "1"}, {"b.bmp", "22"}});
        MainWindow& form = *window.form;
        QCOMPARE(listLines(form), (QStringList{"a.bmp", "a.bmp", "b.bmp", "---EOF---"}));
        // Clicks the second of the two equal lines. One selected line must cost one record, not
        // both records of that name.
        clickRow(form, 1);
        QTest::mouseClick(form.controls().Delete1, Qt::LeftButton);
        QCOMPARE(tableNames(form), (std::vector<std::string>{"a.bmp", "b.bmp"}));
        form.controls().SelectAll2->trigger();
        QTest::mouseClick(form.controls().Delete1, Qt::LeftButton);
        QCOMPARE(form.table()->entryCount(), 0u);

        // No answer is scripted for a save question: the archive just emptied is unmodified, so
        // opening another over it asks nothing.
        openArchive(window, {{"a.bmp", "1"}, {"a.bmp", "1"}, {"b.bmp", "22"}});
        clickRow(form, 0);
        clickRow(form, 1, Qt::ControlModifier);
        QTest::mouseClick(form.controls().Delete1, Qt::LeftButton);
        // Each of the two lines takes one record: the first line removes the first a.bmp, and the
        // second line then finds the one that is left.
        QCOMPARE(tableNames(form), (std::vector<std::string>{"b.bmp"}));
    }

    void nothingChangesWhenNothingIsRemoved() {
        // Delete reached with no member line selected (its menu item is called while
        // only the end marker was clicked): nothing of the archive or the window changes.
        WindowFixture window;
        openArchive(window, kMembers);
        MainWindow& form = *window.form;
        clickRow(form, 1);
        // The last row is the end marker. Clicking it clears the selection made just before and
        // does not become selected itself.
        clickRow(form, form.controls().ListBox1->count() - 1);
        QCOMPARE(form.controls().ListBox1->selectedCount(), 0);
        const EnabledGroups before = commandState(form);
        const std::uint32_t used = form.table()->used();

        // Called directly because the buttons and menu items for delete are disabled while nothing
        // is selected.
        form.deleteSelected();

        QCOMPARE(commandState(form), before);
        QCOMPARE(form.table()->entryCount(), 5u);
        QCOMPARE(form.table()->used(), used);
        QCOMPARE(form.controls().StatusPanel0->text(), QStringLiteral("0 files selected        "));
        QVERIFY(!form.isModified());
    }

    void theEndMarkerIsNeverLookedAt() {
        // Even a selected marker (the program never leaves one) removes nothing, and a
        // member that happens to bear the marker's name stays.
        WindowFixture window;
        openArchive(window, {{"---EOF---", "M"}, {"a.bmp", "A"}});
        MainWindow& form = *window.form;
        // Three rows: the member named like the marker, a.bmp, and the marker itself as row 2.
        QCOMPARE(form.controls().ListBox1->count(), 3);
        {
            // Keeps the list's signals from reaching the window while the marker is forced into
            // the selection. The inner braces end the blocking before the delete runs.
            const QSignalBlocker blocker(form.controls().ListBox1);
            form.controls().ListBox1->setRowSelected(2, true);
        }
        form.deleteSelected();
        // A lookup by the marker's text would have found the member of the same name; two entries
        // left show that the row was skipped.
        QCOMPARE(form.table()->entryCount(), 2u);
        QVERIFY(!form.isModified());
    }

    void aDeleteMarksTheArchiveModified() {
        WindowFixture window;
        openArchive(window, kMembers);
        MainWindow& form = *window.form;
        QVERIFY(!form.isModified());
        QVERIFY(!form.controls().Save1->isEnabled());
        clickRow(form, 2);
        QTest::mouseClick(form.controls().Delete1, Qt::LeftButton);
        QVERIFY(form.isModified());
        QVERIFY(form.controls().Save1->isEnabled());
        // Closing now offers to save.
        window.seam.answers.push_back(DialogSeam::Answer::Cancel);
        // The scripted Cancel answers the question that this call asks, so the archive is still
        // there afterwards.
        form.closeOpenArchive();
        QCOMPARE(window.seam.boxes.size(), std::size_t(1));
        QVERIFY(form.table());
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc file has to be included after
// the class, because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(DeleteTest)
#include "tst_delete.moc"
