// New, Open, Close, Exit, Save and Save as through the real main window, with the
// dialogs answered by the scripted seam and small archive pairs made on the fly.

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "platform/locked_file.h"
#include "support/ArchiveBuilder.h"
#include "support/WindowFixture.h"
#include "editor/texts.h"

using testsupport::Member;
using testsupport::WindowFixture;
using testsupport::listLines;

// Lets the answers travel through QTest::addColumn and QFETCH, which store values in QVariant. It
// has to stand at global scope, ahead of the tests that use the type.
Q_DECLARE_METATYPE(DialogSeam::Answer)

namespace {

// The captions are compared character by character, so the space at the end is part of the
// expected text.
const QString kNoArchive = QString::fromUtf8("MoraPack v.1.04 (eng) ");
const QString kUntitled = QString::fromUtf8("無題 - MoraPack v.1.04");
// Titles of the error boxes for a failed save and a failed open. The title of the question about
// unsaved changes is a different text.
const QString kSaveTitle = QString::fromUtf8("ファイルの保存 - MoraPack");
const QString kOpenTitle = QString::fromUtf8("ファイルを開く - MoraPack");

QString q(const std::string& text) { return QString::fromStdString(text); }

// Swaps the part after the last dot, so "x.tbl" gives "x.pp"; the file name must have an
// extension.
std::string packOf(const std::string& tablePath) { return tablePath.substr(0, tablePath.rfind('.')) + ".pp"; }

// Adds a member as a staged file and returns that file's path, which the tests use to see when the
// file is removed.
std::string stage(MainWindow& form, const std::string& name, const std::string& bytes) {
    return testsupport::stageMember(form, name, bytes);
}

// Both files of a pair as they are on disk, to show that a command left them alone.
struct PairBytes {
    std::string table;
    std::string pack;
    // Compares contents alone. A pair rewritten with the same bytes would count as unchanged.
    bool operator==(const PairBytes& other) const { return table == other.table && pack == other.pack; }
};
// Reads both files at the moment of the call, so it has to be taken before the command whose
// effect is checked.
PairBytes pairBytes(const std::string& tablePath) {
    return {testsupport::readFile(tablePath), testsupport::readFile(packOf(tablePath))};
}

// How the main window is asked to close.
enum CloseRoute { ExitButton, ExitMenu, CloseBox };
// The commands that ask whether to save the open archive's changes first.
enum PromptRoute { PromptClose, PromptNew, PromptOpen, PromptDrop, PromptCloseBox };
// What makes a save fail.
enum SaveFault { StagedFileGone, NewPackBlocked, NewTableBlocked, ReadOnlyFolder };

// A leading span, a lost member or a wrong order shows up in the pack, since the members are runs
// of 100 and 50 bytes of different letters.
const std::vector<Member> kTwoMembers = {{"a.bmp", std::string(100, 'a')}, {"b.bmp", std::string(50, 'b')}};

}  // namespace

// The tests drive the window through its buttons, actions and close events. Answers for the
// dialogs are queued in the scripted seam first, and what the program asked is read from its
// records afterwards. The two helpers are plain private functions and not slots, so Qt Test does
// not run them as tests.
class DocumentTest : public QObject {
    Q_OBJECT

private:
    void openThroughDialog(WindowFixture& f, const std::string& chosen) {
        // Queued before the click because the click runs the whole Open command, dialog included,
        // before it returns.
        f.seam.openAnswers.push_back({q(chosen)});
        QTest::mouseClick(f.form->controls().openButton, Qt::LeftButton);
    }
    // An archive with unsaved changes: `titled` opens x.tbl, else New; then one member
    // is staged. Returns the staged file's path.
    std::string modifiedArchive(WindowFixture& f, bool titled) {
        if (titled) {
            testsupport::writeArchive(f.path("x.tbl"), kTwoMembers);
            openThroughDialog(f, f.path("x.tbl"));
        } else {
            QTest::mouseClick(f.form->controls().newButton, Qt::LeftButton);
        }
        // A failed QVERIFY in a helper would return to the test and let it go on, and a function
        // returning a string cannot use it at all, so a broken setup stops the program.
        if (!f.form->editor().document().table()) qFatal("no archive to modify");
        // After this a titled archive has three members and an untitled one has one, numbers the
        // tests below rely on.
        return stage(*f.form, "c.bmp", "staged bytes");
    }

private slots:
    // A new archive is open but has no path, no members and no changes.
    void newGivesAnEmptyUntitledArchive() {
        WindowFixture f;
        QTest::mouseClick(f.form->controls().newButton, Qt::LeftButton);
        QVERIFY(f.form->editor().document().table());
        QCOMPARE(int(f.form->editor().document().table()->entryCount()), 0);
        QCOMPARE(listLines(*f.form), QStringList{"---EOF---"});
        QCOMPARE(f.form->controls().selectionStatus->text(), QString("0 files selected        "));
        QCOMPARE(f.form->controls().memberStatus->text(), QString("0 total files     "));
        QCOMPARE(f.form->windowTitle(), kUntitled);
        // An empty path is what makes the archive untitled, and makes Save ask for a name.
        QVERIFY(f.form->editor().document().path().empty());
        QVERIFY(!f.form->editor().document().isModified());
        QVERIFY(f.form->controls().addButton->isEnabled());
        QVERIFY(f.form->controls().closeButton->isEnabled());
        // Save and Save as are both off: a new archive is unmodified and has no member to write.
        QVERIFY(!f.form->controls().saveButton->isEnabled());
        QVERIFY(!f.form->controls().saveAsButton->isEnabled());
        QVERIFY(f.seam.boxes.empty());
    }

    // Open, add, save under the same name, close, open again, save as another name.
    void openSaveCloseCycle() {
        WindowFixture f;
        // Sets the folder that the first file dialog must start in while no table is open.
        f.form->editor().settings().gameDataFolder = f.path("DATA/");
        const std::string x = f.path("x.tbl");
        // Puts 16 bytes ahead of the first member in the pack, to follow what becomes of a leading
        // span on opening and saving.
        testsupport::writeArchive(x, kTwoMembers, std::string(16, 'L'));

        openThroughDialog(f, x);
        QCOMPARE(int(f.seam.fileDialogs.size()), 1);
        const DialogSeam::FileDialog& open = f.seam.fileDialogs[0];
        QCOMPARE(open.title, QString("Orvik Select file"));
        QCOMPARE(open.filter, QString("tbl file (*.tbl);;All Files (*.*)  (*)"));
        QCOMPARE(open.defaultSuffix, QString("tbl"));
        // With no table open, the dialog starts in the game data folder with a pattern in place of
        // a file name.
        QCOMPARE(open.initialPath, q(f.path("DATA/*.tbl")));
        QVERIFY(!open.multiSelect);
        QVERIFY(f.seam.boxes.empty());

        // path() is the name the archive goes by and sourcePath() the table its stored members are
        // read from. After opening they are the same.
        QCOMPARE(f.form->editor().document().path(), x);
        QCOMPARE(f.form->editor().document().sourcePath(), x);
        QCOMPARE(f.form->windowTitle(), QString("x.tbl - MoraPack v.1.04"));
        QCOMPARE(listLines(*f.form), (QStringList{"a.bmp", "b.bmp", "---EOF---"}));
        // The 16 bytes written in front of the members are recognised as the leading span.
        QCOMPARE(f.form->editor().document().session().leadingSpan(), 16u);
        QVERIFY(!f.form->editor().document().isModified());
        // Save is off for an unmodified archive, while Save as and the list export need no change
        // to work.
        QVERIFY(!f.form->controls().saveButton->isEnabled());
        QVERIFY(f.form->controls().saveAsButton->isEnabled());
        QVERIFY(f.form->controls().listButton->isEnabled());

        const std::string staged = stage(*f.form, "c.bmp", "new member");
        QVERIFY(f.form->controls().saveButton->isEnabled());
        QTest::mouseClick(f.form->controls().saveButton, Qt::LeftButton);
        QCOMPARE(int(f.seam.fileDialogs.size()), 1);  // a titled archive saves without asking
        QVERIFY(f.seam.boxes.empty());
        QVERIFY(!f.form->editor().document().isModified());
        QVERIFY(!f.form->controls().saveButton->isEnabled());
        // Once its bytes are in the pack, the staged file has done its work and is removed.
        QVERIFY(!platform::fileExists(staged));
        QCOMPARE(f.form->windowTitle(), QString("x.tbl - MoraPack v.1.04"));
        const std::vector<Member> three = {kTwoMembers[0], kTwoMembers[1], {"c.bmp", "new member"}};
        // Reads the pair back from disk, so a wrong file cannot hide behind a correct state in
        // memory.
        QCOMPARE(testsupport::readArchive(x), three);
        // The staged member made keptLeadingSpan 0: the rebuilt pack starts with the members
        // and the old leading span is not copied.
        QCOMPARE(testsupport::readFile(packOf(x)), std::string(100, 'a') + std::string(50, 'b') + "new member");

        QTest::mouseClick(f.form->controls().closeButton, Qt::LeftButton);
        // Saving cleared the modified flag, so closing has nothing to ask.
        QVERIFY(f.seam.boxes.empty());
        QVERIFY(!f.form->editor().document().table());
        QCOMPARE(f.form->windowTitle(), kNoArchive);
        QCOMPARE(f.form->controls().memberList->count(), 0);
        QVERIFY(!f.form->controls().memberList->isEnabled());
        // With no archive open the status texts are empty; an open archive without members shows
        // "0 files" texts.
        QCOMPARE(f.form->controls().selectionStatus->text(), QString());
        QCOMPARE(f.form->controls().memberStatus->text(), QString());
        // Both paths must be cleared, or a later dialog or save could start from the archive that
        // was closed.
        QVERIFY(f.form->editor().document().path().empty());
        QVERIFY(f.form->editor().document().sourcePath().empty());
        QVERIFY(!f.form->controls().closeButton->isEnabled());
        QVERIFY(!f.form->controls().saveAsButton->isEnabled());

        openThroughDialog(f, x);
        // Closing also puts the dialog's starting place back to the game data folder.
        QCOMPARE(f.seam.fileDialogs.back().initialPath, q(f.path("DATA/*.tbl")));
        QCOMPARE(listLines(*f.form), (QStringList{"a.bmp", "b.bmp", "c.bmp", "---EOF---"}));

        // The old pair is recorded here because Save as must write a new pair and leave this one
        // alone.
        const PairBytes before = pairBytes(x);
        const std::string y = f.path("y.tbl");
        f.seam.saveAnswers.push_back(q(y));
        QTest::mouseClick(f.form->controls().saveAsButton, Qt::LeftButton);
        const DialogSeam::FileDialog& saveAs = f.seam.fileDialogs.back();
        QCOMPARE(saveAs.title, QString("Orvik Save file  "));
        QCOMPARE(saveAs.filter, QString("tbl file (*.tbl)"));
        QCOMPARE(saveAs.defaultSuffix, QString("tbl"));
        // Save as suggests the archive's present name.
        QCOMPARE(saveAs.initialPath, q(x));
        QVERIFY(saveAs.confirmOverwrite);
        QVERIFY(f.seam.boxes.empty());
        QCOMPARE(f.form->editor().document().path(), y);
        // The source moves to the new pair as well, so later reads of stored members come from y
        // and no longer from x.
        QCOMPARE(f.form->editor().document().sourcePath(), y);
        QCOMPARE(f.form->windowTitle(), QString("y.tbl - MoraPack v.1.04"));
        QCOMPARE(testsupport::readArchive(y), three);
        QVERIFY(pairBytes(x) == before);

        // The next dialog starts at the current table.
        f.seam.openAnswers.push_back({});
        // The empty list queued above is the answer for a cancelled dialog.
        QTest::mouseClick(f.form->controls().openButton, Qt::LeftButton);
        QCOMPARE(f.seam.fileDialogs.back().initialPath, q(y));
        QCOMPARE(f.form->editor().document().path(), y);  // cancelled: nothing changed
    }

    // Six rows, the three answers for a titled and for an untitled archive. The two differ in the
    // wording of the question and in whether Yes has to ask for a name.
    void savePrompt_data() {
        QTest::addColumn<bool>("titled");
        QTest::addColumn<DialogSeam::Answer>("answer");
        QTest::newRow("titled, yes") << true << DialogSeam::Answer::Yes;
        QTest::newRow("titled, no") << true << DialogSeam::Answer::No;
        QTest::newRow("titled, cancel") << true << DialogSeam::Answer::Cancel;
        QTest::newRow("untitled, yes") << false << DialogSeam::Answer::Yes;
        QTest::newRow("untitled, no") << false << DialogSeam::Answer::No;
        QTest::newRow("untitled, cancel") << false << DialogSeam::Answer::Cancel;
    }
    void savePrompt() {
        QFETCH(bool, titled);
        QFETCH(DialogSeam::Answer, answer);
        WindowFixture f;
        const std::string staged = modifiedArchive(f, titled);
        const std::string x = f.path("x.tbl");
        // An untitled archive has no pair on disk, so there is nothing to record for it.
        const PairBytes before = titled ? pairBytes(x) : PairBytes{};
        const QString captionBefore = f.form->windowTitle();
        const QStringList linesBefore = listLines(*f.form);
        const std::string savedAs = f.path("z.tbl");

        f.seam.answers.push_back(answer);
        // Only this combination reaches the Save dialog: a titled archive is saved under its own
        // name, and No and Cancel do not save.
        if (!titled && answer == DialogSeam::Answer::Yes) f.seam.saveAnswers.push_back(q(savedAs));
        QTest::mouseClick(f.form->controls().closeButton, Qt::LeftButton);

        QCOMPARE(int(f.seam.boxes.size()), 1);
        const ScriptedSeam::Box& box = f.seam.boxes[0];
        if (titled) {
            // The question names the file without its folder, and its line break is a carriage
            // return and a line feed.
            QCOMPARE(box.text, QString("\"x.tbl\" have been modified\r\nSave changes ?"));
            QCOMPARE(box.title, QString("Select action - MoraPack       "));
        } else {
            QCOMPARE(box.text, QString::fromUtf8("\"無題\" have been modified\r\nSave changes ?"));
            // This title spells the program's name with a small p, unlike the one for a titled
            // archive. The comparison is exact, so the two must not be merged.
            QCOMPARE(box.title, QString("Select action - Morapack       "));
        }
        QCOMPARE(box.icon, DialogSeam::Icon::Warning);
        QCOMPARE(box.buttons, DialogSeam::Buttons::YesNoCancel);

        // What a saved x.tbl must hold: the stored members first, then the staged one.
        const std::vector<Member> withStaged = {kTwoMembers[0], kTwoMembers[1], {"c.bmp", "staged bytes"}};
        switch (answer) {
        // Cancel keeps the archive, its changes, the staged file and the pair on disk exactly as
        // they were.
        case DialogSeam::Answer::Cancel:
            QVERIFY(f.form->editor().document().table());
            QVERIFY(f.form->editor().document().isModified());
            QVERIFY(f.form->controls().saveButton->isEnabled());
            QVERIFY(platform::fileExists(staged));
            QCOMPARE(f.form->windowTitle(), captionBefore);
            QCOMPARE(listLines(*f.form), linesBefore);
            if (titled) QVERIFY(pairBytes(x) == before);
            break;
        case DialogSeam::Answer::No:
            QVERIFY(!f.form->editor().document().table());
            // Giving up the changes also removes the staged file, which nothing refers to any
            // more.
            QVERIFY(!platform::fileExists(staged));
            QCOMPARE(f.form->windowTitle(), kNoArchive);
            if (titled) QVERIFY(pairBytes(x) == before);
            break;
        default:  // Yes: saved, then closed
            QVERIFY(!f.form->editor().document().table());
            QVERIFY(!f.form->editor().document().isModified());
            QVERIFY(!platform::fileExists(staged));
            QCOMPARE(f.form->windowTitle(), kNoArchive);
            if (titled) {
                QCOMPARE(testsupport::readArchive(x), withStaged);
            } else {
                QCOMPARE(f.seam.fileDialogs.back().title, QString("Orvik Save file  "));
                // The untitled archive came from New, so the staged member is the only one in the
                // saved pair.
                QCOMPARE(testsupport::readArchive(savedAs), (std::vector<Member>{{"c.bmp", "staged bytes"}}));
            }
            break;
        }
    }

    // New and Open ask the same question first; keeping the archive stops them.
    void newAndOpenAskFirst() {
        WindowFixture f;
        modifiedArchive(f, true);
        // Cancel at the question stops New before it drops the open archive.
        f.seam.answers.push_back(DialogSeam::Answer::Cancel);
        QTest::mouseClick(f.form->controls().newButton, Qt::LeftButton);
        QCOMPARE(int(f.seam.boxes.size()), 1);
        QCOMPARE(f.form->windowTitle(), QString("x.tbl - MoraPack v.1.04"));
        // Two members from the pair and the staged one.
        QCOMPARE(int(f.form->editor().document().table()->entryCount()), 3);

        testsupport::writeArchive(f.path("other.tbl"), {{"o.bmp", "o"}});
        f.seam.answers.push_back(DialogSeam::Answer::Cancel);
        // The file has been chosen when the question appears; Cancel then leaves x.tbl open and
        // other.tbl unopened.
        openThroughDialog(f, f.path("other.tbl"));
        QCOMPARE(int(f.seam.boxes.size()), 2);
        QCOMPARE(f.form->editor().document().path(), f.path("x.tbl"));
        QVERIFY(f.form->editor().document().isModified());

        // The dialog comes first: cancelling it asks nothing.
        f.seam.openAnswers.push_back({});
        QTest::mouseClick(f.form->controls().openButton, Qt::LeftButton);
        // Still two boxes from the commands before: a cancelled dialog puts nothing at risk, so
        // there is no reason to ask.
        QCOMPARE(int(f.seam.boxes.size()), 2);
        QVERIFY(f.form->editor().document().isModified());

        // No lets the command go on, this time through the menu action, and the changes are
        // dropped.
        f.seam.answers.push_back(DialogSeam::Answer::No);
        f.form->controls().newAction->trigger();
        QCOMPARE(f.form->windowTitle(), kUntitled);
        QCOMPARE(int(f.form->editor().document().table()->entryCount()), 0);
        QVERIFY(f.form->editor().document().path().empty());
    }

    // `closes` tells whether the window may go away. Answering Yes is not enough for that: when
    // the Save dialog it leads to is cancelled, the window must stay.
    void closingTheWindow_data() {
        QTest::addColumn<int>("route");
        QTest::addColumn<DialogSeam::Answer>("answer");
        QTest::addColumn<bool>("cancelSaveAs");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Exit, yes, save as cancelled") << int(ExitButton) << DialogSeam::Answer::Yes << true << false;
        QTest::newRow("Exit, cancel") << int(ExitButton) << DialogSeam::Answer::Cancel << false << false;
        QTest::newRow("Exit, no") << int(ExitButton) << DialogSeam::Answer::No << false << true;
        QTest::newRow("Exit menu, yes, saved") << int(ExitMenu) << DialogSeam::Answer::Yes << false << true;
        QTest::newRow("close box, cancel") << int(CloseBox) << DialogSeam::Answer::Cancel << false << false;
        QTest::newRow("close box, no") << int(CloseBox) << DialogSeam::Answer::No << false << true;
    }
    void closingTheWindow() {
        QFETCH(int, route);
        QFETCH(DialogSeam::Answer, answer);
        QFETCH(bool, cancelSaveAs);
        QFETCH(bool, closes);
        WindowFixture f;
        // The archive is untitled, so a Yes leads through the Save dialog and can still be
        // cancelled there.
        modifiedArchive(f, false);
        f.seam.answers.push_back(answer);
        // A null string is the scripted answer for a cancelled Save dialog.
        if (answer == DialogSeam::Answer::Yes) f.seam.saveAnswers.push_back(cancelSaveAs ? QString() : q(f.path("e.tbl")));

        // The button and the menu action go through the program's own Exit command. The third
        // route closes the native window, as the close box in the title bar does.
        if (route == ExitButton) QTest::mouseClick(f.form->controls().exitButton, Qt::LeftButton);
        else if (route == ExitMenu) f.form->controls().exitAction->trigger();
        else f.form->windowHandle()->close();
        // Lets events that the closing left in the queue be handled before the state is read.
        QCoreApplication::processEvents();

        // Exactly one question, even though leaving the program closes both the archive and the
        // window and each could ask.
        QCOMPARE(int(f.seam.boxes.size()), 1);
        QCOMPARE(f.form->isVisible(), !closes);
        // The window and the archive go together: a window that closes has closed its archive, and
        // one that stays still has it.
        QCOMPARE(f.form->editor().document().table() == nullptr, closes);
        // Reads as modified while the archive is kept and as unmodified once it is closed.
        QCOMPARE(f.form->editor().document().isModified(), !closes);
        if (cancelSaveAs) QCOMPARE(f.form->windowTitle(), kUntitled);
        if (answer == DialogSeam::Answer::Yes && !cancelSaveAs)
            QCOMPARE(int(testsupport::readArchive(f.path("e.tbl")).size()), 1);
    }

    // Every command that asks to save first keeps the archive, its changes and the
    // window when the save it asked for fails, or when the answer is none of the three.
    void aFailedSaveAtThePromptKeepsTheArchive_data() {
        QTest::addColumn<int>("route");
        QTest::addColumn<DialogSeam::Answer>("answer");
        // The numbers are values of PromptRoute. Five routes with two answers each give ten rows.
        const std::pair<const char*, int> routes[] = {{"Close", PromptClose},  {"New", PromptNew},
                                                      {"Open", PromptOpen},    {"drop of a table", PromptDrop},
                                                      {"close box", PromptCloseBox}};
        for (const auto& [name, route] : routes) {
            QTest::newRow(qPrintable(QString("%1, yes, save fails").arg(name))) << route << DialogSeam::Answer::Yes;
            // Ok is not offered by a box with Yes, No and Cancel. It stands for an answer the
            // program does not know, which must be treated as keeping the archive.
            QTest::newRow(qPrintable(QString("%1, another answer").arg(name))) << route << DialogSeam::Answer::Ok;
        }
    }
    void aFailedSaveAtThePromptKeepsTheArchive() {
        QFETCH(int, route);
        QFETCH(DialogSeam::Answer, answer);
        WindowFixture f;
        const std::string staged = modifiedArchive(f, true);
        const std::string x = f.path("x.tbl");
        const PairBytes before = pairBytes(x);
        const QStringList linesBefore = listLines(*f.form);
        const std::string other = f.path("other.tbl");
        // The archive that Open and the drop would bring in. It is written for the other routes
        // too, and must be unchanged at the end.
        testsupport::writeArchive(other, {{"o.bmp", "o"}});
        // A folder where the new pack is written makes the save fail.
        QVERIFY(platform::makeFolders(f.path("x.$p$")));

        f.seam.answers.push_back(answer);
        switch (route) {
        case PromptClose: QTest::mouseClick(f.form->controls().closeButton, Qt::LeftButton); break;
        case PromptNew: QTest::mouseClick(f.form->controls().newButton, Qt::LeftButton); break;
        case PromptOpen: openThroughDialog(f, other); break;
        // The drop is handed to the editor directly, without a drag event from the window system.
        case PromptDrop: f.form->editor().dropFiles({other}); break;
        default:
            f.form->windowHandle()->close();
            // As with the other way of closing, queued events are handled before the window is
            // examined.
            QCoreApplication::processEvents();
            break;
        }

        QVERIFY(!f.seam.boxes.empty());
        QCOMPARE(f.seam.boxes[0].buttons, DialogSeam::Buttons::YesNoCancel);
        // Yes gives two boxes, the question and then the error from the save. The unknown answer
        // gives the question alone, because no save is tried.
        QCOMPARE(int(f.seam.boxes.size()), answer == DialogSeam::Answer::Yes ? 2 : 1);  // the save's error box
        // Matters for the close box route above all: a failed save has to stop the window from
        // closing.
        QVERIFY(f.form->isVisible());
        QVERIFY(f.form->editor().document().table());
        QVERIFY(f.form->editor().document().isModified());
        QCOMPARE(f.form->editor().document().path(), x);
        QCOMPARE(f.form->windowTitle(), QString("x.tbl - MoraPack v.1.04"));
        QCOMPARE(listLines(*f.form), linesBefore);
        QVERIFY(f.form->controls().saveButton->isEnabled());
        // The staged file still holds the only copy of the new member, so losing it here would
        // lose the change.
        QVERIFY(platform::fileExists(staged));
        QVERIFY(pairBytes(x) == before);
        QCOMPARE(testsupport::readArchive(other), (std::vector<Member>{{"o.bmp", "o"}}));
    }

    // The counterpart to the rows above: without changes, Exit asks nothing and closes the archive
    // along with the window.
    void closeWithoutChangesClosesTheWindow() {
        WindowFixture f;
        testsupport::writeArchive(f.path("x.tbl"), kTwoMembers);
        openThroughDialog(f, f.path("x.tbl"));
        QTest::mouseClick(f.form->controls().exitButton, Qt::LeftButton);
        QVERIFY(f.seam.boxes.empty());
        QVERIFY(!f.form->isVisible());
        QVERIFY(!f.form->editor().document().table());
    }

    // Picking the pack of a pair opens its table; letter case of the extension and of
    // the table's name on disk does not matter.
    void openThePack_data() {
        // `tableOnDisk` is the table file that exists and `chosen` the name picked in the dialog.
        // The second leads to the first.
        QTest::addColumn<QString>("tableOnDisk");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("NAME.PP") << "NAME.tbl"
                                 << "NAME.PP";
        QTest::newRow("name.pp") << "name.tbl"
                                 << "name.pp";
        QTest::newRow("name.Pp, table NAME.TBL") << "NAME.TBL"
                                                 << "NAME.Pp";
        QTest::newRow("the table itself") << "name.tbl"
                                          << "name.tbl";
    }
    void openThePack() {
        QFETCH(QString, tableOnDisk);
        QFETCH(QString, chosen);
        WindowFixture f;
        const std::string table = f.path(tableOnDisk);
        testsupport::writeArchive(table, kTwoMembers);
        openThroughDialog(f, f.path(chosen));
        QVERIFY(f.seam.boxes.empty());
        QVERIFY(f.form->editor().document().table());
        // The archive takes the table's name as it is spelled on disk, not one built from the
        // chosen name: picking NAME.Pp gives NAME.TBL.
        QCOMPARE(f.form->editor().document().path(), table);
        QCOMPARE(f.form->editor().document().sourcePath(), table);
        QCOMPARE(f.form->windowTitle(), tableOnDisk + " - MoraPack v.1.04");
        QCOMPARE(listLines(*f.form), (QStringList{"a.bmp", "b.bmp", "---EOF---"}));
    }

    // An archive is opened first, so the test also shows what happens to it: after a pack without
    // a table is picked, no archive is open.
    void openAPackWithoutTable() {
        WindowFixture f;
        testsupport::writeArchive(f.path("x.tbl"), kTwoMembers);
        openThroughDialog(f, f.path("x.tbl"));
        testsupport::writeFile(f.path("lone.pp"), "pack bytes");
        openThroughDialog(f, f.path("lone.pp"));
        // This case passes without a message, unlike a table that exists and cannot be read.
        QVERIFY(f.seam.boxes.empty());
        QVERIFY(!f.form->editor().document().table());
        QCOMPARE(f.form->windowTitle(), kNoArchive);
        QVERIFY(!f.form->controls().memberList->isEnabled());
    }

    void openABrokenTable() {
        WindowFixture f;
        // Three bytes are too few to be a table, so loading fails and the error box appears.
        testsupport::writeFile(f.path("bad.tbl"), "abc");
        openThroughDialog(f, f.path("bad.tbl"));
        QCOMPARE(int(f.seam.boxes.size()), 1);
        QCOMPARE(f.seam.boxes[0].text, QString::fromUtf8("テーブルファイルが読み込めません。"));
        QCOMPARE(f.seam.boxes[0].title, kOpenTitle);
        QCOMPARE(f.seam.boxes[0].icon, DialogSeam::Icon::Error);
        QVERIFY(!f.form->editor().document().table());
        QCOMPARE(f.form->windowTitle(), kNoArchive);
        // The failed file must not leave its name behind as the archive's path.
        QVERIFY(f.form->editor().document().path().empty());
    }

    void openAnEmptyTable() {
        WindowFixture f;
        testsupport::writeArchive(f.path("empty.tbl"), {});
        openThroughDialog(f, f.path("empty.tbl"));
        QVERIFY(f.form->editor().document().table());
        QCOMPARE(listLines(*f.form), QStringList{"---EOF---"});
        // An opened table without members can be saved under another name, while an archive fresh
        // from New, just as empty, cannot.
        QVERIFY(f.form->controls().saveAsButton->isEnabled());
        QVERIFY(f.form->controls().listButton->isEnabled());
        // Selecting needs at least one member line; the end marker does not count.
        QVERIFY(!f.form->controls().popupSelectAllAction->isEnabled());
    }

    // A failed save keeps the archive open and modified and the pair on disk as it was.
    void failedSave_data() {
        // Each row names what stands in the way and the message expected for it. The blocked pack
        // and the read-only folder share a message, because both stop the save at creating the new
        // pack.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("staged file removed") << int(StagedFileGone) << QString::fromUtf8("実体ファイルが開けません。");
        QTest::newRow("new pack cannot be created") << int(NewPackBlocked) << QString::fromUtf8("イメージファイルが作成出来ません。");
        QTest::newRow("new table cannot be created") << int(NewTableBlocked) << QString::fromUtf8("テーブルファイルが作成出来ません。");
        QTest::newRow("read-only folder") << int(ReadOnlyFolder) << QString::fromUtf8("イメージファイルが作成出来ません。");
    }
    void failedSave() {
        QFETCH(int, fault);
        QFETCH(QString, message);
        WindowFixture f;
        const std::string folder = f.path("pair/");
        // The pair gets a folder of its own, so that taking away the write permission does not
        // affect the rest of the fixture's files.
        QVERIFY(platform::makeFolders(folder));
        const std::string x = folder + "x.tbl";
        testsupport::writeArchive(x, kTwoMembers, std::string(16, 'L'));
        openThroughDialog(f, x);
        // Two staged members: one row removes the second file, and the first shows that a failed
        // save does not clean up staged files.
        const std::string stagedKept = stage(*f.form, "c.bmp", "kept");
        const std::string stagedGone = stage(*f.form, "d.bmp", "gone");
        // Recorded after staging, which changes the archive in memory and not the pair.
        const PairBytes before = pairBytes(x);

        // Gives the folder its write permission back when the test leaves early. A failed check or
        // a skip returns from the function, and a folder left read-only could not be cleared away.
        struct FolderMode {
            std::string path;
            ~FolderMode() {
                // An empty path means the mode was not changed, so there is nothing to undo.
                if (!path.empty()) chmod(path.c_str(), 0755);
            }
        } restore;
        switch (fault) {
        case StagedFileGone: QVERIFY(platform::removeFile(stagedGone)); break;
        // The save builds the new pack under this name first. A folder of that name cannot be
        // opened as a file, so creating it fails for any user.
        case NewPackBlocked: QVERIFY(platform::makeFolders(folder + "x.$p$")); break;
        // Blocks the second file of the save, so the failure comes when the new pack has already
        // been dealt with.
        case NewTableBlocked: QVERIFY(platform::makeFolders(folder + "x.$t$")); break;
        default:
            QVERIFY(chmod(folder.c_str(), 0555) == 0);
            // Set after chmod has succeeded, so the destructor does not act on a folder that was
            // not changed.
            restore.path = folder;
            // The superuser is not bound by the write permission, so for that user the fault
            // cannot be produced and the row is skipped.
            if (access(folder.c_str(), W_OK) == 0) QSKIP("the folder stays writable for this user (root)");
            break;
        }

        QTest::mouseClick(f.form->controls().saveButton, Qt::LeftButton);
        QCOMPARE(int(f.seam.boxes.size()), 1);
        QCOMPARE(f.seam.boxes[0].text, message);
        QCOMPARE(f.seam.boxes[0].title, kSaveTitle);
        QCOMPARE(f.seam.boxes[0].icon, DialogSeam::Icon::Error);
        QVERIFY(f.form->editor().document().table());
        QVERIFY(f.form->editor().document().isModified());
        QVERIFY(f.form->controls().saveButton->isEnabled());
        // The archive still reads its stored members from the old pair, which has to stay complete
        // for that.
        QCOMPARE(f.form->editor().document().sourcePath(), x);
        QVERIFY(platform::fileExists(stagedKept));
        QVERIFY(pairBytes(x) == before);
        // No new pack is left over by the failed save. In the row that blocks it, the name belongs
        // to a folder, which fileExists() must not report as a file.
        QVERIFY(!platform::fileExists(folder + "x.$p$"));
        // Two stored members and two staged ones: the table in memory lost nothing.
        QCOMPARE(int(f.form->editor().document().table()->entryCount()), 4);

        // Once the cause is gone the same archive saves.
        switch (fault) {
        // Puts back the same path with the same bytes, since the record of the member still points
        // to this file.
        case StagedFileGone: testsupport::writeFile(stagedGone, "gone"); break;
        // rmdir removes empty folders only, so this also shows that the failed save wrote nothing
        // into it.
        case NewPackBlocked: QCOMPARE(rmdir((folder + "x.$p$").c_str()), 0); break;
        case NewTableBlocked: QCOMPARE(rmdir((folder + "x.$t$").c_str()), 0); break;
        default: QVERIFY(chmod(folder.c_str(), 0755) == 0); break;
        }
        QTest::mouseClick(f.form->controls().saveButton, Qt::LeftButton);
        // The box counted is the one from the first attempt; the second save adds none.
        QCOMPARE(int(f.seam.boxes.size()), 1);
        QVERIFY(!f.form->editor().document().isModified());
        // The order shows that the staged members are written behind the stored ones, in the order
        // in which they were added.
        QCOMPARE(testsupport::readArchive(x),
                 (std::vector<Member>{kTwoMembers[0], kTwoMembers[1], {"c.bmp", "kept"}, {"d.bmp", "gone"}}));
    }

    // Save as with a pack's name writes the pair under the table's name: the table never
    // replaces the pack.
    void saveAsWithThePacksName_data() {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("name.pp") << "name.pp";
        QTest::newRow("NAME.PP") << "NAME.PP";
    }
    void saveAsWithThePacksName() {
        QFETCH(QString, chosen);
        WindowFixture f;
        // Starts from New, so the name can come from nowhere but the dialog.
        QTest::mouseClick(f.form->controls().newButton, Qt::LeftButton);
        stage(*f.form, "m.bmp", "member bytes");
        f.form->editor().settings().gameDataFolder = f.path("DATA/");
        f.seam.saveAnswers.push_back(q(f.path(chosen)));
        QTest::mouseClick(f.form->controls().saveButton, Qt::LeftButton);  // untitled: Save asks for the name

        QCOMPARE(int(f.seam.fileDialogs.size()), 1);
        // An untitled archive has no table to start from, so the Save dialog uses the game data
        // folder, as Open does.
        QCOMPARE(f.seam.fileDialogs[0].initialPath, q(f.path("DATA/*.tbl")));
        QVERIFY(f.seam.boxes.empty());
        // Cuts the three characters of the extension, so both "name.pp" and "NAME.PP" keep their
        // own spelling of the base name.
        const QString base = chosen.left(chosen.size() - 3);
        const std::string table = f.path(base + ".tbl");
        // Whatever the case of the typed extension, the table is named with a small .tbl and the
        // pack with a small .pp.
        QCOMPARE(f.form->editor().document().path(), table);
        QCOMPARE(f.form->windowTitle(), base + ".tbl - MoraPack v.1.04");
        // The pack holds the member's bytes and nothing else, so the table was not written over
        // it.
        QCOMPARE(testsupport::readFile(f.path(base + ".pp")), std::string("member bytes"));
        // Loads the file through the archive code and not through the window, to prove that it is
        // a table in its own right.
        const archive::LoadResult loaded = archive::loadTableFile(table, testsupport::codec());
        QVERIFY(!loaded.failure);
        QCOMPARE(loaded.table.name(0), std::string("m.bmp"));
        QVERIFY(!f.form->editor().document().isModified());
    }

    void aFailedSaveAsKeepsTheNameItHad() {
        WindowFixture f;
        const std::string x = f.path("x.tbl");
        const std::string staged = modifiedArchive(f, true);
        // Without the staged file the save cannot read the new member, so it fails after the name
        // y.tbl has been accepted.
        QVERIFY(platform::removeFile(staged));
        const std::string y = f.path("y.tbl");
        f.seam.saveAnswers.push_back(q(y));
        f.form->controls().saveAsAction->trigger();
        QCOMPARE(int(f.seam.boxes.size()), 1);
        QCOMPARE(f.seam.boxes[0].text, QString::fromUtf8("実体ファイルが開けません。"));
        QCOMPARE(f.seam.boxes[0].title, kSaveTitle);
        // The archive keeps the name it had: y.tbl may be another archive's.
        QCOMPARE(f.form->windowTitle(), QString("x.tbl - MoraPack v.1.04"));
        QCOMPARE(f.form->editor().document().path(), x);
        // The source stays x.tbl too. If it moved to y, the stored members would be looked for in
        // a pair that was not written.
        QCOMPARE(f.form->editor().document().sourcePath(), x);
        QVERIFY(f.form->controls().saveButton->isEnabled());
        QVERIFY(f.form->editor().document().isModified());
        // Neither file of the new pair may appear: a table or a pack alone would look like a
        // damaged archive.
        QVERIFY(!platform::fileExists(y));
        QVERIFY(!platform::fileExists(f.path("y.pp")));

        // Cancelling Save as changes nothing, not even the caption.
        f.seam.saveAnswers.push_back(QString());
        QTest::mouseClick(f.form->controls().saveAsButton, Qt::LeftButton);
        // The dialog suggests x.tbl again, which shows that the name y.tbl was not remembered.
        QCOMPARE(f.seam.fileDialogs.back().initialPath, q(x));
        QCOMPARE(f.form->editor().document().path(), x);
        // The one box is still the error from the failed attempt.
        QCOMPARE(int(f.seam.boxes.size()), 1);
    }

    // Both save dialogs ask before replacing a file and before creating one, and refuse
    // a file that may not be written; "No" and a refusal go back to the dialog, which
    // shows the chosen name again. Nothing is written until a name is accepted.
    void saveDialogsAskAndRefuse_data() {
        QTest::addColumn<bool>("list");          // the list export, else Save as
        QTest::addColumn<QString>("target");     // "new", "existing", "read-only file", "protected folder"
        QTest::addColumn<QString>("question");   // what the dialog says, "%1" the chosen path
        QTest::addColumn<bool>("refusal");       // a warning with OK, no question
        // These texts use a bare line feed, unlike the program's own boxes with a carriage return
        // as well. "%1" is filled in with the full path in the test.
        const QString create = QStringLiteral("%1 does not exist.\nDo you want to create it?");
        const QString replace = QStringLiteral("%1 already exists.\nDo you want to replace it?");
        const QString readOnly = QStringLiteral("%1 is read-only.\nChoose another file name.");
        const QString folder = QStringLiteral("%1\nThe folder is write-protected.\nChoose another folder.");
        // Two commands with four targets each make eight rows; both commands must give the same
        // wording.
        for (bool list : {true, false}) {
            const char* command = list ? "list: " : "save as: ";
            QTest::newRow(QByteArray(command).append("new").constData()) << list << "new" << create << false;
            QTest::newRow(QByteArray(command).append("existing").constData()) << list << "existing" << replace << false;
            QTest::newRow(QByteArray(command).append("read-only file").constData())
                << list << "read-only file" << readOnly << true;
            QTest::newRow(QByteArray(command).append("protected folder").constData())
                << list << "protected folder" << folder << true;
        }
    }
    void saveDialogsAskAndRefuse() {
        QFETCH(bool, list);
        QFETCH(QString, target);
        QFETCH(QString, question);
        QFETCH(bool, refusal);
        WindowFixture f;
        modifiedArchive(f, true);
        QVERIFY(platform::makeFolders(f.path("out/")));
        // The protected target lies one folder deeper, so that out/ itself stays writable.
        const std::string chosen = f.path(target == "protected folder" ? "out/locked/y.tbl" : "out/y.tbl");
        // Known contents, to show later that a refused or declined file was not touched.
        if (target == "existing" || target == "read-only file") testsupport::writeFile(chosen, "earlier");
        if (target == "read-only file") QVERIFY(::chmod(chosen.c_str(), 0444) == 0);
        if (target == "protected folder") {
            QVERIFY(platform::makeFolders(f.path("out/locked/")));
            // Readable and searchable but not writable, so a new file cannot be created inside.
            QVERIFY(::chmod(f.path("out/locked").c_str(), 0555) == 0);
        }
        // Remembers whether the target was there, because the same check below serves for rows
        // with and without a file.
        const bool existed = platform::fileExists(chosen);
        // The dialog's title depends on the command, and its question boxes must bear the same
        // one.
        const QString title = list ? QString::fromUtf8("WendoEdit用List Save file  ") : QStringLiteral("Orvik Save file  ");
        QPushButton* button = list ? f.form->controls().listButton : f.form->controls().saveAsButton;

        // "No" (or the refusal's OK), then Cancel in the dialog shown again.
        f.seam.saveAnswers.push_back(q(chosen));
        // The empty answer cancels the dialog when it comes up again; without it the test would
        // have no answer for the second round.
        f.seam.saveAnswers.push_back(QString());
        f.seam.saveDialogAnswers.push_back(DialogSeam::Answer::No);
        // The archive was opened through a dialog that the seam has recorded too, so the new ones
        // are counted from here.
        const std::size_t dialogsBefore = f.seam.fileDialogs.size();
        QTest::mouseClick(button, Qt::LeftButton);

        // Two more dialogs: the first one and the one shown again after No or a refusal.
        QCOMPARE(f.seam.fileDialogs.size(), dialogsBefore + 2);
        QCOMPARE(f.seam.fileDialogs.back().initialPath, q(chosen));
        QCOMPARE(int(f.seam.saveDialogBoxes.size()), 1);
        const ScriptedSeam::Box& box = f.seam.saveDialogBoxes[0];
        QCOMPARE(box.text, question.arg(q(chosen)));
        QCOMPARE(box.title, title);
        QCOMPARE(box.icon, DialogSeam::Icon::Warning);
        // A refusal leaves no choice and has an OK button alone; the questions have Yes and No.
        QCOMPARE(box.buttons, refusal ? DialogSeam::Buttons::Ok : DialogSeam::Buttons::YesNo);
        // The seam keeps the boxes of the save dialog apart from those of the program, so a
        // declined name does not count as a failed save.
        QVERIFY(f.seam.boxes.empty());
        QCOMPARE(platform::fileExists(chosen), existed);
        if (existed) QCOMPARE(testsupport::readFile(chosen), std::string("earlier"));
        // Save as writes the pack beside the chosen table, so its absence shows that no part of
        // the pair was begun.
        QVERIFY(!platform::fileExists(f.path(target == "protected folder" ? "out/locked/y.pp" : "out/y.pp")));
        QVERIFY(f.form->editor().document().isModified());
        QCOMPARE(f.form->editor().document().path(), f.path("x.tbl"));
        // The folder of the last list export must not change for a name that was not accepted.
        if (list) QCOMPARE(f.form->editor().settings().listFolder, f.form->editor().settings().programFolder);

        // A refused file cannot be accepted by answering, so there is no second half for these
        // rows.
        if (refusal) return;
        // "Yes" writes the file.
        f.seam.saveAnswers.push_back(q(chosen));
        f.seam.saveDialogAnswers.push_back(DialogSeam::Answer::Yes);
        QTest::mouseClick(button, Qt::LeftButton);
        // One box from the declined attempt and one from this one.
        QCOMPARE(int(f.seam.saveDialogBoxes.size()), 2);
        QVERIFY2(f.seam.boxes.empty(), qPrintable(f.seam.texts().join("; ")));
        // The exported list begins with the first member's name and a comma. Saving as a pair
        // gives three members: two stored and one staged.
        if (list) QCOMPARE(testsupport::readFile(chosen).substr(0, 6), std::string("a.bmp,"));
        else QCOMPARE(int(testsupport::readArchive(chosen).size()), 3);
    }

    // Save as replaces both files of the pair: whichever name was typed, the other file
    // is asked about by its own name when it exists, and refused when it is read-only.
    void saveAsAsksAboutTheOtherFileOfThePair_data() {
        QTest::addColumn<QString>("chosen");       // the name typed in the dialog
        QTest::addColumn<QString>("existing");     // the file of the pair that exists beforehand
        QTest::addColumn<bool>("readOnly");        // ... and is read-only
        QTest::addColumn<QStringList>("questions");  // the dialog's boxes, "%1" the folder
        // Used for rows where y.tbl is typed and not yet there; "%1" is the folder with its slash.
        const QString create = QStringLiteral("%1y.tbl does not exist.\nDo you want to create it?");
        QTest::newRow("y.tbl typed, y.pp there")
            << "y.tbl" << "y.pp" << false
            << QStringList{create, QStringLiteral("%1y.pp already exists.\nDo you want to replace it?")};
        // A file of the pair that cannot be written is refused before anything is asked.
        QTest::newRow("y.tbl typed, y.pp read-only")
            << "y.tbl" << "y.pp" << true << QStringList{QStringLiteral("%1y.pp is read-only.\nChoose another file name.")};
        // The typed name is free and writable, yet the save is refused, because it would have to
        // replace y.tbl as well.
        QTest::newRow("y.pp typed, y.tbl read-only")
            << "y.pp" << "y.tbl" << true << QStringList{QStringLiteral("%1y.tbl is read-only.\nChoose another file name.")};
        // The slash at the end marks a folder for the test body. The expected text is only the
        // beginning of the message, which is why the texts are compared by their start.
        QTest::newRow("y.tbl typed, y.pp a folder")
            << "y.tbl" << "y.pp/" << true
            << QStringList{QStringLiteral("%1y.pp\r\n") + QString::fromUtf8("このファイルは置き換えられないため")};
        // The question about the typed name comes first, then the one about the other file,
        // although the typed one is the pack.
        QTest::newRow("y.pp typed, y.tbl there")
            << "y.pp" << "y.tbl" << false
            << QStringList{QStringLiteral("%1y.pp does not exist.\nDo you want to create it?"),
                           QStringLiteral("%1y.tbl already exists.\nDo you want to replace it?")};
    }
    void saveAsAsksAboutTheOtherFileOfThePair() {
        QFETCH(QString, chosen);
        QFETCH(QString, existing);
        QFETCH(bool, readOnly);
        QFETCH(QStringList, questions);
        WindowFixture f;
        modifiedArchive(f, true);
        const bool folder = existing.endsWith(QLatin1Char('/'));
        // From here on `existing` is a plain file name again, which the later comparison with
        // "y.pp" relies on.
        if (folder) existing.chop(1);
        const std::string other = f.path(existing);
        if (folder) QVERIFY(platform::makeFolders(other + "/"));
        else testsupport::writeFile(other, "someone's file");
        // A folder in the place of the file cannot be replaced whatever its mode, so its
        // permissions are left alone.
        if (readOnly && !folder) QVERIFY(::chmod(other.c_str(), 0444) == 0);
        const std::string captionBefore = f.form->windowTitle().toStdString();

        // Yes to the first question; "No" (or the refusal's OK) to the second, which goes
        // back to the dialog: Cancel there.
        f.seam.saveAnswers.push_back(q(f.path(chosen)));
        f.seam.saveAnswers.push_back(QString());
        // One answer per question. The read-only rows stop at a refusal, so the second answer is
        // not reached there.
        f.seam.saveDialogAnswers = {DialogSeam::Answer::Yes, DialogSeam::Answer::No};
        QTest::mouseClick(f.form->controls().saveAsButton, Qt::LeftButton);

        QStringList shown;
        for (const ScriptedSeam::Box& box : f.seam.saveDialogBoxes) shown << box.text;
        // Compared first, so that the index in the loop below stays inside both lists.
        QCOMPARE(shown.size(), questions.size());
        for (int i = 0; i < questions.size(); ++i)
            QVERIFY2(shown[i].startsWith(questions[i].arg(q(f.path("")))), qPrintable(shown[i]));
        if (folder) QVERIFY(platform::folderExists(other));
        else QCOMPARE(testsupport::readFile(other), std::string("someone's file"));
        // The archive keeps its name and state.
        QCOMPARE(f.form->windowTitle().toStdString(), captionBefore);
        QVERIFY(f.form->controls().saveButton->isEnabled());
        // The missing file of the pair must still be missing: the first Yes alone must not write
        // anything.
        QVERIFY(!platform::fileExists(f.path(existing == "y.pp" ? "y.tbl" : "y.pp")));
        QVERIFY(f.form->editor().document().isModified());
        QVERIFY(f.seam.boxes.empty());
        // Also covers the folder row, which is marked read-only in the data.
        if (readOnly) return;

        // Yes to both: the pair is written.
        f.seam.saveAnswers.push_back(q(f.path(chosen)));
        // Assigned and not appended, so an answer left over from the first round cannot shift the
        // order.
        f.seam.saveDialogAnswers = {DialogSeam::Answer::Yes, DialogSeam::Answer::Yes};
        QTest::mouseClick(f.form->controls().saveAsButton, Qt::LeftButton);
        QVERIFY2(f.seam.boxes.empty(), qPrintable(f.seam.texts().join("; ")));
        QCOMPARE(int(testsupport::readArchive(f.path("y.tbl")).size()), 3);
    }

    // Save as to a name that is a link: the dialog asks about the files the save really
    // writes, by their own names (the open table's own pair for another name of it, the
    // files links lead to), and about none when the save would be refused, which then
    // says why, naming the link. The links stay links.
    void saveAsThroughALinkAsksAboutTheFilesItWrites_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("asked");  // files asked about ("store/" in its real path)
        QTest::addColumn<QString>("saved");      // the table that holds the archive afterwards ("": none)
        QTest::addColumn<QString>("named");      // the archive's name afterwards
        // b.tbl leads to the open table, so the save goes to x.tbl and x.pp, and the archive keeps
        // the name x.tbl.
        QTest::newRow("a symbolic link to the open table")
            << "b.tbl" << QStringList{"x.tbl", "x.pp"} << "x.tbl" << "x.tbl";
        // A hard link cannot be told from its target by following it; the two names must be
        // recognised as one file.
        QTest::newRow("a hard link to the open table") << "h.tbl" << QStringList{"x.tbl", "x.pp"} << "x.tbl" << "x.tbl";
        // Here the name and the place differ: the archive is called l.tbl afterwards, while the
        // bytes go to store/y.tbl and store/y.pp.
        QTest::newRow("links into a store") << "l.tbl" << QStringList{"store/y.tbl", "store/y.pp"} << "store/y.tbl"
                                             << "l.tbl";
        // Refused: the archive keeps the name it had.
        QTest::newRow("a table link without its pack") << "split.tbl" << QStringList{} << "" << "x.tbl";
    }
    void saveAsThroughALinkAsksAboutTheFilesItWrites() {
        QFETCH(QString, chosen);
        QFETCH(QStringList, asked);
        QFETCH(QString, saved);
        QFETCH(QString, named);
        WindowFixture f;
        // The links first: a new hard link changes the file it links to (its link
        // count), which a save would take for another program's change.
        testsupport::writeArchive(f.path("x.tbl"), kTwoMembers);
        QVERIFY(platform::makeFolders(f.path("store/")));
        // Another archive already lies where the links lead, so the questions are about replacing
        // it.
        testsupport::writeArchive(f.path("store/y.tbl"), {{"y.bmp", "another archive's member"}});
        // The target of a symbolic link is resolved from the link's own folder, so a bare name is
        // enough here and in the calls below.
        QVERIFY(::symlink("x.tbl", f.path("b.tbl").c_str()) == 0);
        QVERIFY(::link(f.path("x.tbl").c_str(), f.path("h.tbl").c_str()) == 0);
        QVERIFY(::symlink("store/y.tbl", f.path("l.tbl").c_str()) == 0);
        QVERIFY(::symlink("store/y.pp", f.path("l.pp").c_str()) == 0);
        // There is deliberately no split.pp. A save through this link would put the table into
        // store/ and the pack beside the link, tearing the pair apart.
        QVERIFY(::symlink("store/y.tbl", f.path("split.tbl").c_str()) == 0);
        openThroughDialog(f, f.path("x.tbl"));
        stage(*f.form, "c.bmp", "staged bytes");
        // realpath allocates the result itself when given a null buffer, and the caller frees it.
        // The resolved path is needed because the folder of the tests may itself be reached
        // through a link, while the dialog names the real place.
        char* store = ::realpath(f.path("store").c_str(), nullptr);
        QVERIFY(store);
        const QString realStore = QString::fromUtf8(store) + "/";
        std::free(store);
        // Turns a name from the data into the path the question should show: mid(6) drops "store/"
        // and puts the real folder in its place. Other names stay under the fixture's own path.
        const auto real = [&](const QString& name) {
            return name.startsWith("store/") ? realStore + name.mid(6) : q(f.path(name));
        };
        const PairBytes storeBefore = pairBytes(f.path("store/y.tbl"));
        // At this point h.tbl and x.tbl are the same file. The bytes are kept to show later that
        // the save made a new file for x.tbl and did not write into the old one.
        const std::string hardLinked = testsupport::readFile(f.path("h.tbl"));

        f.seam.saveAnswers.push_back(q(f.path(chosen)));
        QTest::mouseClick(f.form->controls().saveAsButton, Qt::LeftButton);

        QStringList shown;
        for (const ScriptedSeam::Box& box : f.seam.saveDialogBoxes) shown << box.text;
        QStringList expected;
        for (const QString& file : asked) expected << QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(real(file));
        // The whole lists are compared, so both the order, table before pack, and the absence of
        // further questions are checked.
        QCOMPARE(shown, expected);
        // lstat looks at the link itself where stat would follow it, so a link replaced by a
        // regular file is noticed. h.tbl is left out because a hard link has no type of its own.
        for (const char* link : {"b.tbl", "l.tbl", "l.pp", "split.tbl"}) {
            struct stat info;
            QVERIFY2(::lstat(f.path(link).c_str(), &info) == 0 && S_ISLNK(info.st_mode), link);
        }
        QCOMPARE(f.form->editor().document().path(), f.path(named));
        QCOMPARE(f.form->windowTitle(), named + " - MoraPack v.1.04");
        // The refused save: the message begins with the link's path and gives the reason for
        // PairAcrossLinks.
        if (saved.isEmpty()) {
            QCOMPARE(int(f.seam.boxes.size()), 1);
            QCOMPARE(f.seam.boxes[0].text, q(f.path(chosen)) + "\r\n" +
                                               QString::fromStdString(editor::Texts().failureText(archive::ErrorCode::PairAcrossLinks)));
            QCOMPARE(f.seam.boxes[0].title, kSaveTitle);
            QVERIFY(f.form->editor().document().isModified());
            // The pair in the store was within reach through the link and must be exactly as
            // before.
            QCOMPARE(pairBytes(f.path("store/y.tbl")), storeBefore);
            QCOMPARE(int(testsupport::readArchive(f.path("x.tbl")).size()), 2);
            // The missing pack must not have been created beside the link, not even as a link.
            QVERIFY(!platform::entryExists(f.path("split.pp")));
            return;
        }
        QVERIFY2(f.seam.boxes.empty(), qPrintable(f.seam.texts().join("; ")));
        QVERIFY(!f.form->editor().document().isModified());
        // Reads the archive under its real name: two stored members and the staged one.
        QCOMPARE(int(testsupport::readArchive(f.path(saved)).size()), 3);
        // A hard link keeps the old file: h.tbl is still the table x.tbl was.
        QCOMPARE(testsupport::readFile(f.path("h.tbl")), hardLinked);
        // When the save went into the store, the pair that was opened still has its two members,
        // since the staged one went to the new place alone.
        if (saved != "x.tbl") QCOMPARE(int(testsupport::readArchive(f.path("x.tbl")).size()), 2);
    }
};

QTEST_MAIN(DocumentTest)
#include "tst_document.moc"
