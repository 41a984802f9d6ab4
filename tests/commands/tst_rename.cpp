// The Rename command and its dialog through the real main window: the dialog is
// driven with keys and clicks while it runs modally.

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "app/DialogQuestions.h"
#include "app/RenameDialog.h"
#include "editor/renaming.h"
#include "editor/texts.h"
#include "platform/cp932.h"
#include "support/ArchiveBuilder.h"
#include "support/WindowFixture.h"

using testsupport::Member;
using testsupport::WindowFixture;
using testsupport::tableNames;

namespace {

// Box titles are compared exactly. The title of a refused Ok stands alone, while those of a
// refused Skip and Stop carry an extra suffix, so the three must not be built from one pattern.
const QString kRenameError = QStringLiteral("ファイル名の変更のエラー");
const QString kSkipError = QStringLiteral("ファイル名の変更スキップのエラー - MoraPack");
const QString kStopError = QStringLiteral("ファイル名の変更中止のエラー - MoraPack");
const QString kEmptyName = QStringLiteral("無名に変更する事はできません。名前を指定してください。");
// Starts with a space because the name the user typed is put in front: "c.bmp" + kNameExists is
// the whole box text. kMustRename is built the same way, but around the member's old name.
const QString kNameExists =
    QStringLiteral(" の名前を変更できません。指定されたファイル名は既に存在します。別の名前を指定してください。");
const QString kMustRename =
    QStringLiteral(" の名前を変更する必要があります。このファイル名は既に使われています。別の名前を指定してください。");

// Dereferences the conversion result unchecked, so the argument must be a text that has a CP932
// form.
std::string sjis(const char* utf8) { return *platform::utf8ToCp932(utf8); }

// Writes the members to a real archive and opens it as the user would. The answer for the file
// dialog must be queued before openFromDialog() asks for it. The list then holds one line more
// than there are members, for the end marker. A failed QCOMPARE here leaves only this helper, not
// the test that called it.
void openArchive(WindowFixture& window, const std::vector<Member>& members) {
    const std::string path = window.path(QStringLiteral("ren.tbl"));
    testsupport::writeArchive(path, members);
    window.seam.openAnswers.push_back({QString::fromStdString(path)});
    window.form->editor().openFromDialog();
    QCOMPARE(window.form->controls().memberList->count(), int(members.size()) + 1);
}

// Selects the lines of these names (exact bytes) as the user would, with Ctrl+clicks.
void selectNames(MainWindow& form, const std::vector<std::string>& names) {
    const MainWindowControls& ui = form.controls();
    bool first = true;
    for (const std::string& name : names) {
        int row = -1;
        // The bound r + 1 < count leaves out the last line, the end marker. Its text can equal a
        // member's name, and it must never be picked in that member's place.
        for (int r = 0; r + 1 < ui.memberList->count(); ++r)
            if (form.editor().list().nameAt(r) == name) row = r;
        QVERIFY2(row >= 0, name.c_str());
        const QPoint at = ui.memberList->rowRect(row).center();
        // The first click carries no modifier and so replaces whatever was selected before; the
        // later ones add to it with Ctrl. The click position is a place in the viewport, so the
        // event has to go to the viewport and not to the list itself.
        QTest::mouseClick(ui.memberList->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier, at);
        first = false;
    }
}

// Returns a set, so checks on it do not depend on the order of the rows. It also cannot tell two
// selected rows of the same name apart; theEndMarkersTextIsAFreeName checks the marker's row
// separately for that reason.
std::set<std::string> selectedNames(const MainWindow& form) {
    std::set<std::string> names;
    for (int row = 0; row < form.controls().memberList->count(); ++row)
        if (form.controls().memberList->isRowSelected(row)) names.insert(form.editor().list().nameAt(row));
    return names;
}

// The stored bytes behind each name, as (name, pack offset) pairs: a rename moves
// names only.
std::vector<std::pair<std::string, std::uint32_t>> namesAndOffsets(const MainWindow& form) {
    // The pairs come in table order, so comparing two results also proves that no record has
    // moved.
    std::vector<std::pair<std::string, std::uint32_t>> result;
    for (int i = 0; i < int(form.editor().document().table()->entryCount()); ++i)
        result.emplace_back(form.editor().document().table()->name(i), form.editor().document().table()->packOffset(i));
    return result;
}

// `current` counts from 1 and `remaining` is what follows the member on show: of three members,
// the first has label(1, 2) and the last label(3, 0).
QString label(int current, int remaining) {
    return QString::number(current) + QStringLiteral("個目のファイルのリネーム\u3000残り") + QString::number(remaining) +
           QStringLiteral("個");
}

// Closes the dialog if a script left it open (a failed check), so the test ends
// instead of waiting on the modal loop.
struct CloseIfOpen {
    // Runs on every way out of the timer's lambda, including the early return of a failed QVERIFY.
    // Without it the click in runRename would never return. The cast gives null when no dialog or
    // another kind of widget is active, and then nothing is closed.
    ~CloseIfOpen() {
        if (auto* dialog = qobject_cast<RenameDialog*>(QApplication::activeModalWidget())) dialog->done(QDialog::Rejected);
    }
};

// Runs Rename through its button; `script` drives the dialog once it shows its first
// member. Returns whether the script ran to its end and the dialog closed.
bool runRename(MainWindow& form, const std::function<void(RenameDialog&)>& script) {
    // The click on the button returns only after the modal dialog has closed, so the script has to
    // be queued first; the zero timer then fires inside the dialog's own event loop. The lambda
    // may hold locals by reference because this function is still waiting in the click while the
    // script runs.
    bool finished = false;
    QTimer::singleShot(0, &form, [&] {
        CloseIfOpen guard;
        RenameDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<RenameDialog*>(QApplication::activeModalWidget())) != nullptr);
        // The dialog fills in its first member only after it has been shown. An empty label means
        // that has not happened yet, and a script started now would find an empty edit box.
        QTRY_VERIFY(!dialog->progressLabel->text().isEmpty());
        QVERIFY(dialog->isVisible());
        script(*dialog);
        // A failed check inside the script returns from the script only, so the failure has to be
        // asked for here. `finished` then stays false and runRename reports it.
        if (QTest::currentTestFailed()) return;
        finished = true;
    });
    QTest::mouseClick(form.controls().renameButton, Qt::LeftButton);
    // A script that ends but leaves a modal widget behind counts as a failure too.
    return finished && !QApplication::activeModalWidget();
}

// Types the text key by key; characters beyond Latin-1 come as keys that carry only
// their text, as an input method delivers them.
void typeText(QWidget* widget, const QString& text) {
    // Sends one event per UTF-16 unit, so the edit box can take or refuse each character by
    // itself. The split is at 0x80: units below it are plain key clicks.
    for (const QChar c : text) {
        if (c.unicode() < 0x80) QTest::keyClick(widget, char(c.unicode()));
        else QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Replaces the text through key events, as a user would, rather than through setText(). The
// closing check makes sure that the box took all of it, so `text` must fit within the box's 63
// bytes.
void retype(RenameDialog& dialog, const QString& text) {
    dialog.nameEdit->selectAll();
    QTest::keyClick(dialog.nameEdit, Qt::Key_Backspace);
    typeText(dialog.nameEdit, text);
    QCOMPARE(dialog.nameEdit->text(), text);
}

void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Runs Rename and ends the test function when the script failed or the dialog stayed.
#define RUN_RENAME(form, ...)                                                            \
    do {                                                                                 \
        const bool ranToTheEnd = runRename(form, __VA_ARGS__);                           \
        if (QTest::currentTestFailed()) return;                                          \
        QVERIFY2(ranToTheEnd, "the dialog script did not end with the dialog closed");   \
    } while (false)

// Three different lengths (4, 2 and 6 bytes) in name order. Each member therefore has its own pack
// offset, by which its bytes can be recognised after a rename.
const std::vector<Member> kThree = {{"a.bmp", "AAAA"}, {"b.bmp", "BB"}, {"c.bmp", "CCCCCC"}};

}  // namespace

// Each slot builds its own window and archive, selects members, drives the dialog from a script
// and then looks at the table, the selection, the modified flag and the boxes shown. The slots
// share no state and can run alone or in any order. Those ending in _data supply the rows for the
// slot of the same name. One slot does without the main window and puts a dialog directly on a
// RenameWalk, because it needs to act before the first member is shown.
class RenameTest : public QObject {
    Q_OBJECT

private slots:
    void theDialogAsBuilt() {
        WindowFixture window;
        openArchive(window, kThree);
        MainWindow& form = *window.form;
        selectNames(form, {"a.bmp", "b.bmp", "c.bmp"});
        // Checks in the lambda can leave only the lambda. RUN_RENAME looks for a failure
        // afterwards and returns from the slot, so nothing below runs on a half-done rename.
        RUN_RENAME(form, [](RenameDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Rename       "));
            QCOMPARE(d.size(), QSize(349, 76));
            // Equal minimum and maximum sizes mean that the user cannot resize the dialog, which
            // the fixed places of its controls rely on.
            QCOMPARE(d.minimumSize(), d.maximumSize());
            QVERIFY(d.isModal());
            struct Control {
                QWidget* widget;
                const char* name;
                QRect place;
                QString caption;
            };
            const Control controls[] = {
                {d.progressLabel, "Label1", {4, 4, 339, 12}, {}},     {d.nameEdit, "Edit1", {4, 20, 339, 20}, {}},
                {d.okButton, "Go1", {5, 46, 75, 25}, "Ok"},         {d.skipButton, "Skip1", {93, 46, 75, 25}, "Skip file"},
                {d.stopButton, "Stop1", {181, 46, 75, 25}, "Stop"}, {d.cancelButton, "Cancel1", {269, 46, 75, 25}, "Cancel"},
            };
            for (const Control& c : controls) {
                QCOMPARE(c.widget->objectName(), QString::fromLatin1(c.name));
                QCOMPARE(c.widget->geometry(), c.place);
                // Captions are compared for buttons only; the label and the edit box have an empty
                // one in the table because their text changes with the member.
                if (auto* button = qobject_cast<QPushButton*>(c.widget)) QCOMPARE(button->text(), c.caption);
            }
            QVERIFY(d.okButton->isDefault());
            QCOMPARE(d.font().pixelSize(), 12);
            QCOMPARE(d.font().families().value(0), QStringLiteral("ＭＳ Ｐゴシック"));
            // The focus chain is the Tab order: edit box, Ok, Skip, Stop, Cancel.
            QCOMPARE(d.nameEdit->nextInFocusChain(), d.okButton);
            QCOMPARE(d.okButton->nextInFocusChain(), d.skipButton);
            QCOMPARE(d.skipButton->nextInFocusChain(), d.stopButton);
            QCOMPARE(d.stopButton->nextInFocusChain(), d.cancelButton);
            // The first member, with the ideographic space in the label.
            QCOMPARE(d.progressLabel->text(), label(1, 2));
            QCOMPARE(d.nameEdit->text(), QStringLiteral("a.bmp"));
            click(d.skipButton);
            QCOMPARE(d.progressLabel->text(), label(2, 1));
            QCOMPARE(d.nameEdit->text(), QStringLiteral("b.bmp"));
            // The caret stands before the extension: in "b.bmp" the dot is at index 1.
            QCOMPARE(d.nameEdit->cursorPosition(), 1);
            QVERIFY(!d.nameEdit->hasSelectedText());
            click(d.skipButton);
            QCOMPARE(d.progressLabel->text(), label(3, 0));
            QCOMPARE(d.nameEdit->text(), QStringLiteral("c.bmp"));
            click(d.cancelButton);
        });
        // Cancel renames nothing.
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(form.controls().memberList->rowText(0), QStringLiteral("a.bmp"));
        QCOMPARE(form.controls().memberList->rowText(1), QStringLiteral("b.bmp"));
        QVERIFY(!form.editor().document().isModified());
    }

    void okWithoutAChangeClosesWithCancel() {
        WindowFixture window;
        openArchive(window, kThree);
        MainWindow& form = *window.form;
        selectNames(form, {"b.bmp"});
        const auto before = namesAndOffsets(form);
        RUN_RENAME(form, [](RenameDialog& d) {
            QCOMPARE(d.progressLabel->text(), label(1, 0));
            // The name in the box belongs to an existing member, but to the one being renamed, so
            // it is no clash. With a single member this Ok also ends the dialog.
            click(d.okButton);
        });
        QCOMPARE(namesAndOffsets(form), before);
        QVERIFY(!form.editor().document().isModified());
        QVERIFY(!form.controls().saveButton->isEnabled());
        QCOMPARE(selectedNames(form), std::set<std::string>{"b.bmp"});
        QVERIFY(window.seam.boxes.empty());
    }

    // Only the case differs, so a comparison that ignores case finds the member's own old name.
    // That must not count as taken, unlike "C.Bmp" in refusedNames, which meets a member outside
    // the selection. The change must also reach the table and mark the archive as modified.
    void aChangeOfLetterCaseIsARename() {
        WindowFixture window;
        openArchive(window, kThree);
        MainWindow& form = *window.form;
        selectNames(form, {"a.bmp"});
        RUN_RENAME(form, [](RenameDialog& d) {
            retype(d, QStringLiteral("A.BMP"));
            QTest::keyClick(d.nameEdit, Qt::Key_Return);
        });
        QCOMPARE(tableNames(form), (std::vector<std::string>{"A.BMP", "b.bmp", "c.bmp"}));
        // The new name still leads to the 4 bytes of "AAAA".
        QCOMPARE(form.editor().document().table()->storedLength(form.editor().document().table()->findByName("A.BMP")), 4u);
        QCOMPARE(selectedNames(form), std::set<std::string>{"A.BMP"});
        QCOMPARE(form.controls().selectionStatus->text(), QStringLiteral("1 files selected        "));
        QVERIFY(form.editor().document().isModified());
        QVERIFY(form.controls().saveButton->isEnabled());
        QVERIFY(form.controls().saveAction->isEnabled());
        QVERIFY(form.controls().renameButton->isEnabled());
        QVERIFY(form.controls().deleteButton->isEnabled());
        QVERIFY(window.seam.boxes.empty());
    }

    // The end marker is no member: its text is a name like any other.
    void theEndMarkersTextIsAFreeName() {
        WindowFixture window;
        openArchive(window, kThree);
        MainWindow& form = *window.form;
        selectNames(form, {"b.bmp"});
        RUN_RENAME(form, [](RenameDialog& d) {
            retype(d, QStringLiteral("---EOF---"));
            QTest::keyClick(d.nameEdit, Qt::Key_Return);
        });
        QVERIFY2(window.seam.boxes.empty(), qPrintable(window.seam.texts().join("; ")));
        // The table is in name order and '-' sorts before the letters, so the renamed member moves
        // from second to first place.
        QCOMPARE(tableNames(form), (std::vector<std::string>{"---EOF---", "a.bmp", "c.bmp"}));
        const MemberListView* list = form.controls().memberList;
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->rowText(3), QStringLiteral("---EOF---"));
        QCOMPARE(selectedNames(form), std::set<std::string>{"---EOF---"});
        // Rows 0 and 3 now show the same text. The set above would look the same with the marker
        // selected, so the marker's row is checked by itself.
        QVERIFY(!list->isRowSelected(3));
    }

    // Each row pairs what is typed with the full text of the box. The box repeats the name as
    // typed and not as stored, hence "C.Bmp" in the third row. The member c.bmp has to stay out of
    // the selection: a selected member's name could be free for another to take.
    void refusedNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString() << kEmptyName;
        QTest::newRow("an unselected member's name") << QStringLiteral("c.bmp") << QStringLiteral("c.bmp") + kNameExists;
        QTest::newRow("the same in another case") << QStringLiteral("C.Bmp") << QStringLiteral("C.Bmp") + kNameExists;
        QTest::newRow("no Shift-JIS form") << QStringLiteral("한.bmp")
                                           << QStringLiteral("한.bmp の名前はShift-JISで表せません。別の名前を指定してください。");
    }
    void refusedNames() {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        WindowFixture window;
        openArchive(window, kThree);
        MainWindow& form = *window.form;
        selectNames(form, {"a.bmp", "b.bmp"});
        RUN_RENAME(form, [&](RenameDialog& d) {
            d.nameEdit->selectAll();
            QTest::keyClick(d.nameEdit, Qt::Key_Backspace);
            if (!typed.isEmpty()) typeText(d.nameEdit, typed);
            QCOMPARE(d.nameEdit->text(), typed);
            click(d.okButton);
            // One refused Ok brings exactly one box, and the walk does not advance: the label
            // below still reads member 1 with 1 remaining.
            QCOMPARE(window.seam.boxes.size(), std::size_t(1));
            QCOMPARE(window.seam.boxes[0].text, text);
            QCOMPARE(window.seam.boxes[0].title, kRenameError);
            QVERIFY(window.seam.boxes[0].icon == DialogSeam::Icon::Error);
            // The member stays on show, the text as typed.
            QVERIFY(d.isVisible());
            QCOMPARE(d.progressLabel->text(), label(1, 1));
            QCOMPARE(d.nameEdit->text(), typed);
            click(d.cancelButton);
        });
        QCOMPARE(tableNames(form), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
        QVERIFY(!form.editor().document().isModified());
    }

    // a.bmp may take b.bmp because b.bmp is selected too and still to be renamed. From then on the
    // second member cannot keep its old name, so Skip, Stop and an unchanged Ok are each refused
    // until it gets another one. The three refusals are told apart by their titles and texts.
    void swapOfTwoNames() {
        WindowFixture window;
        openArchive(window, kThree);
        MainWindow& form = *window.form;
        selectNames(form, {"a.bmp", "b.bmp"});
        // Read before the rename: afterwards the table holds the same three names as before, and
        // only the offsets show that the swap took place.
        const std::uint32_t offsetOfA = form.editor().document().table()->packOffset(form.editor().document().table()->findByName("a.bmp"));
        const std::uint32_t offsetOfB = form.editor().document().table()->packOffset(form.editor().document().table()->findByName("b.bmp"));
        auto& boxes = window.seam.boxes;
        RUN_RENAME(form, [&](RenameDialog& d) {
            retype(d, QStringLiteral("b.bmp"));
            click(d.okButton);
            QVERIFY(boxes.empty());
            QCOMPARE(d.progressLabel->text(), label(2, 0));
            QCOMPARE(d.nameEdit->text(), QStringLiteral("b.bmp"));

            // b's old name is now a's: it cannot be kept.
            retype(d, QStringLiteral("zz"));
            click(d.skipButton);
            QCOMPARE(boxes.size(), std::size_t(1));
            QCOMPARE(boxes.back().text, QStringLiteral("b.bmp") + kMustRename);
            QCOMPARE(boxes.back().title, kSkipError);
            // A refused Skip leaves the typed text alone.
            QCOMPARE(d.nameEdit->text(), QStringLiteral("zz"));

            click(d.stopButton);
            QCOMPARE(boxes.size(), std::size_t(2));
            QCOMPARE(boxes.back().text, QStringLiteral("b.bmp") + kMustRename);
            QCOMPARE(boxes.back().title, kStopError);
            // A refused Stop puts the old name back in place of "zz", yet stays on the same
            // member. The Ok that follows therefore tries "b.bmp", which the first member has
            // already taken.
            QCOMPARE(d.nameEdit->text(), QStringLiteral("b.bmp"));
            QCOMPARE(d.progressLabel->text(), label(2, 0));

            click(d.okButton);
            QCOMPARE(boxes.size(), std::size_t(3));
            QCOMPARE(boxes.back().text, QStringLiteral("b.bmp") + kNameExists);
            QCOMPARE(boxes.back().title, kRenameError);
            QVERIFY(d.isVisible());

            retype(d, QStringLiteral("a.bmp"));
            click(d.okButton);
        });
        QCOMPARE(boxes.size(), std::size_t(3));
        QCOMPARE(tableNames(form), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
        QCOMPARE(form.editor().document().table()->packOffset(form.editor().document().table()->findByName("b.bmp")), offsetOfA);
        QCOMPARE(form.editor().document().table()->packOffset(form.editor().document().table()->findByName("a.bmp")), offsetOfB);
        QCOMPARE(selectedNames(form), (std::set<std::string>{"a.bmp", "b.bmp"}));
        QCOMPARE(form.controls().selectionStatus->text(), QStringLiteral("2 files selected        "));
        QVERIFY(form.editor().document().isModified());
    }

    void aChainOfNames() {
        // a -> b, b -> c, c -> d: every member takes the next one's old name.
        WindowFixture window;
        openArchive(window, kThree);
        MainWindow& form = *window.form;
        selectNames(form, {"a.bmp", "b.bmp", "c.bmp"});
        const auto before = namesAndOffsets(form);
        RUN_RENAME(form, [](RenameDialog& d) {
            // Each name is still held by the member that comes next in the walk, so a check
            // against the current table alone would refuse the first two. This also covers the
            // keypad's Enter, where other slots use Return.
            for (const char* next : {"b.bmp", "c.bmp", "d.bmp"}) {
                retype(d, QString::fromLatin1(next));
                QTest::keyClick(d.nameEdit, Qt::Key_Enter);
            }
        });
        // The new names sort in the same order as the old ones, so record i keeps its place and
        // offset, and only its name moves on by one.
        const std::vector<std::pair<std::string, std::uint32_t>> expected = {
            {"b.bmp", before[0].second}, {"c.bmp", before[1].second}, {"d.bmp", before[2].second}};
        QCOMPARE(namesAndOffsets(form), expected);
        QVERIFY(window.seam.boxes.empty());
    }

    // Stop drops the text in the box and keeps the old names of this member and the rest. With no
    // name taken before it, the archive must not be marked as modified.
    void stopAtOnceChangesNothing() {
        WindowFixture window;
        const std::vector<Member> five = {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}};
        openArchive(window, five);
        MainWindow& form = *window.form;
        form.controls().selectAllAction->trigger();
        RUN_RENAME(form, [](RenameDialog& d) {
            retype(d, QStringLiteral("typed but not taken"));
            click(d.stopButton);
        });
        QCOMPARE(tableNames(form), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
        QVERIFY(!form.editor().document().isModified());
        QVERIFY(!form.controls().saveButton->isEnabled());
        QCOMPARE(selectedNames(form).size(), std::size_t(5));
        QVERIFY(window.seam.boxes.empty());
    }

    // Stop keeps what Ok has already taken, where Cancel would drop it. The list is sorted again,
    // so x.bmp goes from first to last place, and the selection has to follow the names and not
    // the row numbers.
    void renameOneThenStop() {
        WindowFixture window;
        openArchive(window, kThree);
        MainWindow& form = *window.form;
        form.controls().selectAllAction->trigger();
        RUN_RENAME(form, [](RenameDialog& d) {
            retype(d, QStringLiteral("x.bmp"));
            click(d.okButton);
            // The dialog goes on to the next member.
            QCOMPARE(d.progressLabel->text(), label(2, 1));
            QCOMPARE(d.nameEdit->text(), QStringLiteral("b.bmp"));
            click(d.stopButton);
        });
        QCOMPARE(tableNames(form), (std::vector<std::string>{"b.bmp", "c.bmp", "x.bmp"}));
        // The renamed member and the kept ones are the selection.
        QCOMPARE(selectedNames(form), (std::set<std::string>{"b.bmp", "c.bmp", "x.bmp"}));
        QCOMPARE(form.controls().selectionStatus->text(), QStringLiteral("3 files selected        "));
        QVERIFY(form.editor().document().isModified());
        QVERIFY(form.controls().saveButton->isEnabled());
    }

    void cancelAfterSeveral_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("close box") << true;
    }
    // Two names have been taken when the dialog is cancelled, and neither may reach the table. The
    // close box has to end the same way as the Cancel button.
    void cancelAfterSeveral() {
        QFETCH(bool, closeBox);
        WindowFixture window;
        openArchive(window, kThree);
        MainWindow& form = *window.form;
        form.controls().selectAllAction->trigger();
        const auto before = namesAndOffsets(form);
        RUN_RENAME(form, [&](RenameDialog& d) {
            retype(d, QStringLiteral("x.bmp"));
            click(d.okButton);
            retype(d, QStringLiteral("y.bmp"));
            click(d.okButton);
            // Proves that both names were accepted and the third member is on show; without it the
            // slot could pass with nothing to undo.
            QCOMPARE(d.progressLabel->text(), label(3, 0));
            if (closeBox) QVERIFY(d.close());
            else click(d.cancelButton);
        });
        QCOMPARE(namesAndOffsets(form), before);
        QVERIFY(!form.editor().document().isModified());
        QCOMPARE(selectedNames(form).size(), std::size_t(3));
    }

    void aClickBeforeTheFirstMemberShowsIsTakenAsTyped() {
        // The first member is put up once the dialog has shown; a click on Ok that
        // comes before that (typed ahead) is taken as it stands and must not leave the
        // late first showing pointing past the last member.
        ScriptedSeam seam;
        QWidget owner;
        DialogQuestions questions(seam, owner);
        const editor::Texts texts;
        questions.useTexts(texts);
        editor::RenameWalk walk({"a.bmp"}, {"b.bmp"}, questions, texts);
        RenameDialog dialog(nullptr, walk, questions, texts, QPoint(0, 0));
        dialog.show();
        // No events may be processed between show() and the click, or the first member would
        // already be on show and the case would not arise. processEvents() below then lets the
        // late showing run, and the result must still be Accepted.
        dialog.nameEdit->setText(QStringLiteral("x.bmp"));
        click(dialog.okButton);
        QCoreApplication::processEvents();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(walk.newNames(), std::vector<std::string>{"x.bmp"});
        QVERIFY(seam.boxes.empty());
    }

    void escapeRestoresTheOldNameAndStaysOpen() {
        WindowFixture window;
        openArchive(window, kThree);
        MainWindow& form = *window.form;
        selectNames(form, {"b.bmp"});
        RUN_RENAME(form, [](RenameDialog& d) {
            retype(d, QStringLiteral("something.else"));
            // A QDialog closes on Escape by default. Here the key only brings back the old name
            // with its caret position, and the walk stays on the same member.
            QTest::keyClick(d.nameEdit, Qt::Key_Escape);
            QVERIFY(d.isVisible());
            QCOMPARE(d.nameEdit->text(), QStringLiteral("b.bmp"));
            QCOMPARE(d.nameEdit->cursorPosition(), 1);
            QVERIFY(!d.nameEdit->hasSelectedText());
            // Esc elsewhere in the dialog does not close it either.
            d.skipButton->setFocus();
            QTest::keyClick(d.skipButton, Qt::Key_Escape);
            QVERIFY(d.isVisible());
            click(d.cancelButton);
        });
        QCOMPARE(tableNames(form), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
    }

    // The caret goes before the last dot, counted in characters: in "abc.def.bmp" that dot is at
    // index 7. With no dot it goes to the end, 6 for "readme". A dot followed by a backslash or
    // colon starts no extension, so "a.b\c" gives 5, its full length. "表示.bmp" gives 2, although
    // the two characters before the dot take 4 bytes.
    void caretBeforeTheExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("caret");
        QTest::newRow("two dots") << QStringLiteral("abc.def.bmp") << 7;
        QTest::newRow("no dot") << QStringLiteral("readme") << 6;
        QTest::newRow("dot first") << QStringLiteral(".hidden") << 0;
        QTest::newRow("backslash after the dot") << QStringLiteral("a.b\\c") << 5;
        QTest::newRow("colon after the dot") << QStringLiteral("a.b:c") << 5;
        QTest::newRow("double-byte name") << QStringLiteral("表示.bmp") << 2;
        // ソ is 0x83 0x5C: its second byte is no backslash.
        QTest::newRow("second byte 0x5C") << QStringLiteral("x.ソ") << 1;
    }
    void caretBeforeTheExtension() {
        QFETCH(QString, name);
        QFETCH(int, caret);
        WindowFixture window;
        const std::string bytes = *platform::utf8ToCp932(name.toStdString());
        // The second member stays unselected, so its name is one that Ok has to refuse further
        // down.
        openArchive(window, {{bytes, "1"}, {"ot.her", "2"}});
        MainWindow& form = *window.form;
        selectNames(form, {bytes});
        RUN_RENAME(form, [&](RenameDialog& d) {
            // At the first showing, after Esc, and after a refused Ok.
            QCOMPARE(d.nameEdit->text(), name);
            QCOMPARE(d.nameEdit->cursorPosition(), caret);
            QVERIFY(!d.nameEdit->hasSelectedText());
            QVERIFY(d.nameEdit->hasFocus());
            // Everything is selected first so that the checks after Escape mean something: both
            // the caret and the selection have to be set anew. The same is done before the refused
            // Ok.
            d.nameEdit->selectAll();
            QTest::keyClick(d.nameEdit, Qt::Key_Escape);
            QCOMPARE(d.nameEdit->cursorPosition(), caret);
            QVERIFY(!d.nameEdit->hasSelectedText());
            retype(d, QStringLiteral("OT.HER"));
            d.nameEdit->selectAll();
            click(d.okButton);
            QCOMPARE(window.seam.boxes.size(), std::size_t(1));
            // After a refusal the caret follows the typed text and not the old name: the dot in
            // "OT.HER" is at index 2 in every row.
            QCOMPARE(d.nameEdit->cursorPosition(), 2);
            QVERIFY(!d.nameEdit->hasSelectedText());
            QVERIFY(d.nameEdit->hasFocus());
            click(d.cancelButton);
        });
    }

    // The limit counts CP932 bytes and not characters, and it holds for typing, inserting and
    // pasting alike. A double-byte character goes in whole or not at all.
    void theEditBoxHoldsAtMost63Bytes() {
        WindowFixture window;
        openArchive(window, kThree);
        MainWindow& form = *window.form;
        selectNames(form, {"a.bmp"});
        // 31 double-byte characters are 62 bytes. A 32nd would make 64, one over the limit, while
        // a single-byte character still fits and makes 63.
        const QString wide(31, QChar(u'あ'));
        RUN_RENAME(form, [&](RenameDialog& d) {
            d.nameEdit->clear();
            // 40 double-byte characters typed: only 31 (62 bytes) get in.
            typeText(d.nameEdit, QString(40, QChar(u'あ')));
            QCOMPARE(d.nameEdit->text(), wide);
            // One more byte fits, then nothing.
            typeText(d.nameEdit, QStringLiteral("xyz"));
            QCOMPARE(d.nameEdit->text(), wide + u'x');
            typeText(d.nameEdit, QStringLiteral("あ"));
            QCOMPARE(d.nameEdit->text(), wide + u'x');
            // Typing in the middle is refused the same way.
            d.nameEdit->setCursorPosition(3);
            typeText(d.nameEdit, QStringLiteral("q"));
            QCOMPARE(d.nameEdit->text(), wide + u'x');
            // A paste is cut to what fits.
            d.nameEdit->clear();
            d.nameEdit->insert(QString(70, u'p'));
            QCOMPARE(d.nameEdit->text(), QString(63, u'p'));
            d.nameEdit->clear();
            // 33 characters are 66 bytes. The cut falls back to 62 and not 63, because the last
            // byte cannot hold half a character.
            d.nameEdit->insert(wide + QStringLiteral("ああ"));
            QCOMPARE(d.nameEdit->text(), wide);
            // Room again after a deletion.
            d.nameEdit->setText(wide + u'x');
            d.nameEdit->end(false);
            // The two Backspaces take away the "x" and one double-byte character, 63 to 60 bytes.
            // The "い" then makes 62.
            QTest::keyClick(d.nameEdit, Qt::Key_Backspace);
            QTest::keyClick(d.nameEdit, Qt::Key_Backspace);
            typeText(d.nameEdit, QStringLiteral("い"));
            QCOMPARE(d.nameEdit->text(), QString(30, QChar(u'あ')) + u'い');
            QTest::keyClick(d.nameEdit, Qt::Key_Return);
        });
        // The expected name is built from bytes, because the table is searched by stored bytes and
        // not by the text shown.
        std::string name;
        for (int i = 0; i < 30; ++i) name += sjis("あ");
        name += sjis("い");
        QCOMPARE(name.size(), std::size_t(62));
        QVERIFY(form.editor().document().table()->findByName(name) >= 0);
    }

    void aNameOfMoreThan63BytesIsKeptWhole() {
        // A stored name that shows longer than it is (undecodable bytes come out as
        // "\xNN") is accepted unchanged and keeps its bytes.
        WindowFixture window;
        // 60 letters and 3 bytes make 63 in the table, but each of the 3 is shown as 4 characters,
        // so the box holds 72. The limit must not cut a text that the dialog itself puts in, and
        // an unchanged Ok must not convert the shown text back into a name.
        std::string odd(60, 'n');
        odd += "\x80\xA0\xFD";
        openArchive(window, {{odd, "1"}, {"b", "2"}});
        MainWindow& form = *window.form;
        selectNames(form, {odd});
        RUN_RENAME(form, [&](RenameDialog& d) {
            QCOMPARE(d.nameEdit->text(), QString::fromStdString(platform::cp932ToUtf8(odd)));
            click(d.okButton);
        });
        QVERIFY(window.seam.boxes.empty());
        QVERIFY(!form.editor().document().isModified());
        QVERIFY(form.editor().document().table()->findByName(odd) >= 0);
    }

    // The rename settings carry the position from one run to the next, so the blocks build on each
    // other and their order matters. Pulling inside happens when the dialog is shown, not when its
    // place is stored.
    void thePositionIsKeptAndPulledInside() {
        WindowFixture window;
        openArchive(window, kThree);
        MainWindow& form = *window.form;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        selectNames(form, {"a.bmp"});

        // Below and right of the screen: pulled inside both edges.
        form.editor().settings().renameTop = screen.height() + 500;
        form.editor().settings().renameLeft = screen.width() + 500;
        QPoint shown;
        RUN_RENAME(form, [&](RenameDialog& d) {
            shown = d.pos();
            click(d.cancelButton);
        });
        // The dialog is 349 by 76, so on a screen 1000 wide a left of 1500 becomes 651. The
        // corrected place is what gets stored on closing.
        QCOMPARE(shown, QPoint(screen.width() - 349, screen.height() - 76));
        QCOMPARE(form.editor().settings().renameTop, screen.height() - 76);
        QCOMPARE(form.editor().settings().renameLeft, screen.width() - 349);

        // Moved partly off the bottom right: back inside the next time.
        RUN_RENAME(form, [&](RenameDialog& d) {
            d.move(screen.width() - 100, screen.height() - 20);
            click(d.cancelButton);
        });
        // The place is stored as the user left it, partly off the screen; only the next showing
        // corrects it.
        QCOMPARE(form.editor().settings().renameTop, screen.height() - 20);
        QCOMPARE(form.editor().settings().renameLeft, screen.width() - 100);
        RUN_RENAME(form, [&](RenameDialog& d) {
            shown = d.pos();
            click(d.cancelButton);
        });
        QCOMPARE(shown, QPoint(screen.width() - 349, screen.height() - 76));

        // A negative place is left as it is.
        form.editor().settings().renameTop = -30;
        form.editor().settings().renameLeft = -40;
        RUN_RENAME(form, [&](RenameDialog& d) {
            shown = d.pos();
            click(d.cancelButton);
        });
        // QPoint takes left before top, hence -40 first. Only the right and bottom edges are
        // enforced.
        QCOMPARE(shown, QPoint(-40, -30));
        QCOMPARE(form.editor().settings().renameTop, -30);
        QCOMPARE(form.editor().settings().renameLeft, -40);
    }
};

// Supplies main(), which creates the application object and runs the slots. The .moc include has
// to follow because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(RenameTest)
#include "tst_rename.moc"
