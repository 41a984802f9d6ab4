// Files and folders dropped on the real main window (drop events carrying local file
// URLs, as a file manager sends them): opening a dropped pair, adding files and the
// files of a folder, a new archive first when none is open.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "AddTestSupport.h"
#include "app/MainWindow.h"
#include "archive/staging.h"
#include "archive/table.h"

using namespace testsupport;

// Lets a test refuse the block of a new empty table, the one allocation New makes, to
// see what a drop does when New fails for want of memory.
namespace {
// Set only by newFailingStopsTheDrop, just around its one drop. It is atomic because the replaced
// operator new below reads it for whichever thread allocates, and relaxed order is enough as no
// other data hangs on it.
std::atomic<bool> refuseNewTableBlock{false};
}

// Replaces the global operator new for the test program, so Qt's and the window's C++ allocations
// can come through here as well. The size alone picks the block to refuse: while the flag is set,
// any request of exactly kNewTableBlockSize bytes throws, whoever makes it.
void* operator new(std::size_t size) {
    if (refuseNewTableBlock.load(std::memory_order_relaxed) && size == archive::kNewTableBlockSize)
        throw std::bad_alloc();
    // malloc(0) may return null, which would be taken for exhausted memory here, while operator
    // new must give a real pointer even for size 0; so 0 asks for 1 byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both forms of delete must hand it to
// free. The sized form is needed too, since the compiler may call either one.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Follows the table's file name in the title of an open archive: "x.tbl" gives "x.tbl - MoraPack
// v.1.04".
const QString kTitledSuffix = QStringLiteral(" - MoraPack v.1.04");

// Drags the paths over the window and drops them there.
void drop(MainWindow& form, const std::vector<std::string>& paths) {
    // The events keep only a pointer to this object, so it has to outlive both sendEvent calls.
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
    mime.setUrls(urls);
    const QPoint at = form.controls().memberList->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent calls the window's handler directly and returns when it is done, so no display or
    // drag loop is needed. Boxes and questions raised by the drop come up inside the call; a test
    // has to script its answers beforehand.
    QCoreApplication::sendEvent(&form, &enter);
    // A window that refuses the enter gets no drop, as in a real drag. QVERIFY returns from this
    // helper only: the test is marked failed, but the caller's next lines still run.
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &dropped);
}

// Positional, in the field order of EnabledGroups. This is the state just after opening an archive
// that has members. An archive without members differs in the second, third and eighth values,
// which are false there, as folderWithoutFilesOnAnEmptyWindow expects.
const EnabledGroups kOpenedWithMembers{false, true, true, true, false, false, true, true, true, false};

}  // namespace

// Qt Test runs the private slots in the order declared, and those ending in _data only to supply
// the rows of the test with the same name. The tests build their own WindowFixture, so they share
// no window; the one thing common to them is refuseNewTableBlock, which has to be false again when
// a test ends.
class TestDrop : public QObject {
    Q_OBJECT

private slots:
    void filesOnAnEmptyWindowMakeANewArchive();
    void oneTableOrPackOpensThePair_data();
    void oneTableOrPackOpensThePair();
    void packWithoutTableDoesNothing();
    void tableDropAsksToSaveAndCancelKeeps();
    void folderAddsItsFilesOnly();
    void folderWithoutFilesOnAnEmptyWindow();
    void twoFoldersFailAtTheFirst();
    void tableAmongOtherFilesIsPassedOver();
    void folderNamedLikeATableIsListed();
    void clashDuringADropIsAskedWhileBusy();
    void newFailingStopsTheDrop();
    void dropIsAlwaysACopy_data();
    void backslashAndColonDoNotReachMemberNames();
    void dropIsAlwaysACopy();
};

void TestDrop::filesOnAnEmptyWindowMakeANewArchive() {
    WindowFixture window;
    MainWindow& form = *window.form;
    QVERIFY(!form.editor().document().table());

    drop(form, {sourceFile(window, "01!tex.bmp", "tex"), sourceFile(window, "b.wav", "wave")});

    QVERIFY(form.editor().document().table());
    QCOMPARE(form.windowTitle(), QStringLiteral("無題 - MoraPack v.1.04"));
    // The new archive has not been saved anywhere, so its path is empty and the title shows 無題 in
    // place of a file name.
    QVERIFY(form.editor().document().path().empty());
    // The table is in name order, not drop order: b.wav was dropped second. The part of a file
    // name up to "!" is not carried over, so "01!tex.bmp" becomes "tex.bmp".
    QCOMPARE(tableNames(form), (std::vector<std::string>{"b.wav", "tex.bmp"}));
    QCOMPARE(memberState(form, "tex.bmp").bytes, std::string("tex"));
    QCOMPARE(selectedLines(form), (QStringList{"b.wav", "tex.bmp"}));
    QCOMPARE(commandState(form), (EnabledGroups{true, true, true, true, true, true, true, true, true, true}));
    QVERIFY(!form.editor().busy());
    // overrideCursor() is null only when no override is left, so a cursor set for the length of
    // the drop must have been restored.
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(window.seam.boxes.empty());
}

void TestDrop::oneTableOrPackOpensThePair_data() {
    QTest::addColumn<QString>("tableName");  // the table file on disk
    QTest::addColumn<QString>("packName");   // its pack
    QTest::addColumn<QString>("dropped");    // which one is dropped
    QTest::newRow("x.tbl") << "x.tbl" << "x.pp" << "x.tbl";
    QTest::newRow("x.pp beside x.tbl") << "x.tbl" << "x.pp" << "x.pp";
    QTest::newRow("x.TBL") << "x.TBL" << "x.pp" << "x.TBL";
    QTest::newRow("x.PP beside x.tbl") << "x.tbl" << "x.PP" << "x.PP";
    // Both the base name and the extension differ in case here. On a case-sensitive file system
    // "x.tbl" does not exist, so the table can be found only by comparing names without regard to
    // case.
    QTest::newRow("x.pp beside X.TBL (copied from Windows)") << "X.TBL" << "x.pp" << "x.pp";
}

void TestDrop::oneTableOrPackOpensThePair() {
    QFETCH(QString, tableName);
    QFETCH(QString, packName);
    QFETCH(QString, dropped);
    WindowFixture window;
    MainWindow& form = *window.form;
    // With another archive already open, the checks below show that the drop replaced it. It has
    // no changes, so no save question is due and the list of boxes must stay empty.
    openArchive(window, {{"other.bmp", "o"}}, QStringLiteral("other.tbl"));
    QDir(window.folder()).mkdir(QStringLiteral("pair"));
    const std::string table = window.path("pair/" + tableName);
    testsupport::writeArchive(table, {{"m1.bmp", "11"}, {"m2.x", "2"}});
    // writeArchive puts the pack beside the table under the same base name with ".pp"; where the
    // row wants another spelling it is renamed. For "X.TBL" the pack is written as "X.pp" and
    // becomes "x.pp"; for "x.tbl" with "x.pp" the names agree and nothing is renamed.
    const std::string written = table.substr(0, table.rfind('.')) + ".pp";
    const std::string pack = window.path("pair/" + packName);
    if (written != pack) QVERIFY(platform::renameFile(written, pack));

    drop(form, {window.path("pair/" + dropped)});

    // The path is the table's in its spelling on disk, even when the pack was the file dropped.
    QCOMPARE(form.editor().document().path(), table);
    QCOMPARE(form.editor().document().sourcePath(), table);
    QCOMPARE(form.windowTitle(), tableName + kTitledSuffix);
    QCOMPARE(listLines(form), (QStringList{"m1.bmp", "m2.x", "---EOF---"}));
    QCOMPARE(commandState(form), kOpenedWithMembers);
    QVERIFY(window.seam.boxes.empty());
    QVERIFY(!platform::folderExists(stagingFolder(form)));
}

void TestDrop::packWithoutTableDoesNothing() {
    WindowFixture window;
    MainWindow& form = *window.form;
    const std::string table = openArchive(window, {{"other.bmp", "o"}}, QStringLiteral("other.tbl"));
    form.editor().settings().confirmOnAdd = false;
    clickAdd(window, {sourceFile(window, "added.bmp", "a")});
    const EnabledGroups before = commandState(form);
    // Without unsaved changes no save question would be due, and the silence checked below would
    // prove nothing.
    QVERIFY(before.modified);

    // Asking to save would throw in the scripted seam: nothing may be asked.
    drop(form, {sourceFile(window, "lone.pp", "pack bytes")});

    QCOMPARE(form.editor().document().path(), table);
    QCOMPARE(commandState(form), before);
    QCOMPARE(tableNames(form), (std::vector<std::string>{"added.bmp", "other.bmp"}));
    QVERIFY(window.seam.boxes.empty());
}

void TestDrop::tableDropAsksToSaveAndCancelKeeps() {
    WindowFixture window;
    MainWindow& form = *window.form;
    const std::string table = openArchive(window, {{"other.bmp", "o"}}, QStringLiteral("other.tbl"));
    form.editor().settings().confirmOnAdd = false;
    clickAdd(window, {sourceFile(window, "added.bmp", "a")});
    const std::string x = window.path("x.tbl");
    testsupport::writeArchive(x, {{"m.bmp", "m"}});
    // Queued before the drop, because the box is answered while drop() is still running.
    window.seam.answers.push_back(DialogSeam::Answer::Cancel);

    // x.tbl is a complete archive that would open, so an unchanged path and member list can only
    // come from the Cancel.
    drop(form, {x});

    QCOMPARE(window.seam.boxes.size(), std::size_t(1));
    QCOMPARE(window.seam.boxes[0].icon, DialogSeam::Icon::Warning);
    QCOMPARE(window.seam.boxes[0].buttons, DialogSeam::Buttons::YesNoCancel);
    QCOMPARE(form.editor().document().path(), table);
    QVERIFY(form.editor().document().isModified());
    QCOMPARE(tableNames(form), (std::vector<std::string>{"added.bmp", "other.bmp"}));
    QCOMPARE(form.windowTitle(), QStringLiteral("other.tbl") + kTitledSuffix);
}

void TestDrop::folderAddsItsFilesOnly() {
    WindowFixture window;
    MainWindow& form = *window.form;
    openArchive(window, {{"old.bmp", "o"}});
    sourceFile(window, "dir/a.bmp", "a");
    sourceFile(window, "dir/.hidden.tga", "hidden");
    sourceFile(window, "dir/z!c.wav", "c");
    sourceFile(window, "dir/sub/inner.bmp", "inner");
    sourceFile(window, "dir/t.tbl", "table");
    sourceFile(window, "dir/p.PP", "pack");
    // Links count as what they point to; a link to nothing is no file.
    const std::string outside = sourceFile(window, "outside.bmp", "linked");
    QVERIFY(QFile::link(QString::fromStdString(outside), window.folder() + "/src/dir/link.bmp"));
    // A link to a folder is passed over like the folder itself, so inner.bmp must not come in by
    // way of sublink.
    QVERIFY(QFile::link(window.folder() + "/src/dir/sub", window.folder() + "/src/dir/sublink"));
    QVERIFY(QFile::link(window.folder() + "/src/nowhere", window.folder() + "/src/dir/dangling.bmp"));

    drop(form, {window.path("src/dir")});

    // Hidden files count as files. t.tbl and p.PP are left out, the latter in capitals, so the
    // extension is compared without regard to case.
    QCOMPARE(tableNames(form),
             (std::vector<std::string>{".hidden.tga", "a.bmp", "c.wav", "link.bmp", "old.bmp"}));
    // Only the members this drop added are selected; old.bmp is in the table but not among them.
    QCOMPARE(selectedLines(form), (QStringList{".hidden.tga", "a.bmp", "c.wav", "link.bmp"}));
    QCOMPARE(memberState(form, "link.bmp").bytes, std::string("linked"));
    // Staged in the order the file system lists the folder.
    std::vector<std::string> order;
    for (const std::string& name : platform::listFolder(window.path("src/dir/")))
        if (name == "a.bmp" || name == ".hidden.tga" || name == "z!c.wav" || name == "link.bmp")
            order.push_back(name);
    // Staged names are numbered from 0 in the order of staging. Nothing was staged before the
    // drop, and files passed over use up no number, so the i-th file taken has number i.
    for (std::size_t i = 0; i < order.size(); ++i) {
        std::string member;
        // memberNameForPath returns a failure if there is one and otherwise fills `member`, hence
        // the negation. For "z!c.wav" it gives "c.wav", the name to look up in the table.
        QVERIFY(!archive::memberNameForPath(order[i], member));
        QCOMPARE(memberState(form, member).stagedName, archive::stagedFileName(std::uint32_t(i)));
    }
    QCOMPARE(memberState(form, ".hidden.tga").bytes, std::string("hidden"));
    QVERIFY(form.editor().document().isModified());
    QCOMPARE(form.windowTitle(), QStringLiteral("arc.tbl") + kTitledSuffix);
    QVERIFY(window.seam.boxes.empty());
}

void TestDrop::folderWithoutFilesOnAnEmptyWindow() {
    WindowFixture window;
    MainWindow& form = *window.form;
    sourceFile(window, "dir/t.tbl", "table");
    sourceFile(window, "dir/sub/inner.bmp", "inner");

    // The trailing slash is deliberate: the path must be recognised as a folder in this form too,
    // as it is without one in folderAddsItsFilesOnly.
    drop(form, {window.path("src/dir/")});

    // The new archive is made before it is known whether the folder has anything to add, and it
    // stays open although nothing was.
    QVERIFY(form.editor().document().table());
    QCOMPARE(form.windowTitle(), QStringLiteral("無題 - MoraPack v.1.04"));
    QCOMPARE(listLines(form), QStringList{"---EOF---"});
    QCOMPARE(commandState(form), (EnabledGroups{false, false, false, true, false, false, true, false, true, false}));
    QVERIFY(window.seam.boxes.empty());
}

void TestDrop::twoFoldersFailAtTheFirst() {
    WindowFixture window;
    MainWindow& form = *window.form;
    sourceFile(window, "one/a.bmp", "a");
    sourceFile(window, "two/b.bmp", "b");

    // A folder is listed for its files only when it is dropped alone. Among several paths it is
    // taken as a file, and the first one already fails to be read as such.
    drop(form, {window.path("src/one"), window.path("src/two")});

    // One failure gives two boxes: first the copy's own, under the save title, then the one of the
    // add that needed it. The second folder adds no further box.
    QCOMPARE(window.seam.texts(), (QStringList{QStringLiteral("実体ファイルが開けません。"),
                                              QStringLiteral("一時ファイルが作成できません。")}));
    QCOMPARE(window.seam.boxes[0].title, QStringLiteral("ファイルの保存 - MoraPack"));
    QCOMPARE(window.seam.boxes[1].title, QStringLiteral("ファイルの追加 - MoraPack"));
    // The new archive was made before the failure and remains, with no members and no staged
    // files.
    QVERIFY(form.editor().document().table());
    QCOMPARE(form.editor().document().table()->entryCount(), 0u);
    QVERIFY(stagedFiles(form).empty());
    QCOMPARE(commandState(form), (EnabledGroups{false, false, false, true, false, false, true, false, true, false}));
}

void TestDrop::tableAmongOtherFilesIsPassedOver() {
    WindowFixture window;
    MainWindow& form = *window.form;
    const std::string table = openArchive(window, {{"old.bmp", "o"}});
    const std::string a = window.path("a.tbl");
    testsupport::writeArchive(a, {{"inside.bmp", "i"}});

    drop(form, {a, sourceFile(window, "b.bmp", "b")});

    // A table opens an archive only when it is dropped alone. Beside another file it is neither
    // opened nor added as a member, and the other file is added as usual.
    QCOMPARE(form.editor().document().path(), table);
    QCOMPARE(tableNames(form), (std::vector<std::string>{"b.bmp", "old.bmp"}));
    QCOMPARE(selectedLines(form), QStringList{"b.bmp"});
    QVERIFY(window.seam.boxes.empty());
}

void TestDrop::folderNamedLikeATableIsListed() {
    WindowFixture window;
    MainWindow& form = *window.form;
    sourceFile(window, "pack.tbl/c.bmp", "c");

    // Whether the path is a folder has to be decided before its extension is looked at; otherwise
    // this drop would try to open "pack.tbl" as an archive.
    drop(form, {window.path("src/pack.tbl")});

    QVERIFY(form.editor().document().path().empty());
    QCOMPARE(tableNames(form), std::vector<std::string>{"c.bmp"});
    QVERIFY(window.seam.boxes.empty());
}

void TestDrop::clashDuringADropIsAskedWhileBusy() {
    WindowFixture window;
    MainWindow& form = *window.form;
    openArchive(window, {{"tex.bmp", "old"}});
    // Set up before the drop, since the question is shown and answered inside it. Go1 lets the
    // dropped file replace the member of the same name.
    QuestionScript script(form, {QuestionScript::Step::Go1});

    drop(form, {sourceFile(window, "tex.bmp", "new")});

    QCOMPARE(script.shown.size(), std::size_t(1));
    // The editor stays busy while the question is open, and must be free again once the drop has
    // returned.
    QVERIFY(script.shown[0].busy);
    QCOMPARE(memberState(form, "tex.bmp").bytes, std::string("new"));
    QVERIFY(!form.editor().busy());
}

void TestDrop::newFailingStopsTheDrop() {
    WindowFixture window;
    MainWindow& form = *window.form;
    const std::string file = sourceFile(window, "a.bmp", "a");

    // The source file is written before the flag goes up, and the flag goes down straight after
    // the drop, so only allocations made during the drop can be refused. A failed QVERIFY inside
    // drop() returns here, so the reset still runs.
    refuseNewTableBlock = true;
    drop(form, {file});
    refuseNewTableBlock = false;

    // When New fails the add is not begun: there is no table, no staging folder and only New's own
    // box, and the title is that of a window with no archive.
    QVERIFY(!form.editor().document().table());
    QCOMPARE(window.seam.texts(), QStringList{QStringLiteral("メモリが足りません。")});
    QCOMPARE(window.seam.boxes[0].title, QStringLiteral("ファイルの作成 - MoraPack"));
    QVERIFY(!platform::folderExists(stagingFolder(form)));
    QCOMPARE(form.windowTitle(), QStringLiteral("MoraPack v.1.04 (eng) "));
    QVERIFY(!form.editor().busy());
}

void TestDrop::dropIsAlwaysACopy_data() {
    QTest::addColumn<int>("possible");  // actions the drag source allows
    QTest::addColumn<int>("proposed");  // the one it proposes
    QTest::addColumn<bool>("accepted");
    QTest::newRow("copy") << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::CopyAction) << true;
    QTest::newRow("Shift-drag proposing a move") << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::MoveAction) << true;
    QTest::newRow("link proposed") << int(Qt::CopyAction | Qt::LinkAction) << int(Qt::LinkAction) << true;
    // Copying is not among the allowed actions, so the window cannot answer with a copy and has to
    // refuse.
    QTest::newRow("a source that can only move") << int(Qt::MoveAction) << int(Qt::MoveAction) << false;
}

// What the window answers at each step of a drag is what the drag source acts on: a
// drop answered as a move makes a file manager delete the user's originals.
void TestDrop::dropIsAlwaysACopy() {
    QFETCH(int, possible);
    QFETCH(int, proposed);
    QFETCH(bool, accepted);
    WindowFixture window;
    MainWindow& form = *window.form;
    const std::string file = sourceFile(window, "a.bmp", "a");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    const QPoint at = form.controls().memberList->geometry().center();
    const auto actions = Qt::DropActions(possible);

    // The three events are built here and not by drop(), which allows only a copy and stops at a
    // refused enter. Here the move and the drop are sent whatever the enter was answered, so that
    // the refusal is checked at each step.
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::ShiftModifier);
    // Sets the action the window finds in the event. In the "Shift-drag proposing a move" row
    // MoveAction goes in and CopyAction must be read back below, which shows that the window
    // overwrote it.
    enter.setDropAction(Qt::DropAction(proposed));
    QCoreApplication::sendEvent(&form, &enter);
    QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, Qt::ShiftModifier);
    move.setDropAction(Qt::DropAction(proposed));
    QCoreApplication::sendEvent(&form, &move);
    QDropEvent dropped(QPointF(at), actions, &mime, Qt::LeftButton, Qt::ShiftModifier);
    dropped.setDropAction(Qt::DropAction(proposed));
    QCoreApplication::sendEvent(&form, &dropped);

    QCOMPARE(enter.isAccepted(), accepted);
    QCOMPARE(move.isAccepted(), accepted);
    QCOMPARE(dropped.isAccepted(), accepted);
    if (accepted) {
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QCOMPARE(move.dropAction(), Qt::CopyAction);
        QCOMPARE(dropped.dropAction(), Qt::CopyAction);
        QCOMPARE(tableNames(form), (std::vector<std::string>{"a.bmp"}));
    } else {
        // A refused drop must have no effect at all, not even the new archive that an accepted one
        // makes first.
        QVERIFY(!form.editor().document().table());
    }
    QVERIFY(platform::fileExists(file));
    QVERIFY(window.seam.boxes.empty());
}

void TestDrop::backslashAndColonDoNotReachMemberNames() {
    WindowFixture window;
    MainWindow& form = *window.form;

    drop(form, {sourceFile(window, "p\\q.bmp", "q"), sourceFile(window, "c:01!tex.bmp", "tex")});

    // Both characters are legal in file names here but would act as path separators on Windows.
    // "p\q.bmp" keeps only what follows the backslash, and "c:01!tex.bmp" loses the drive-like
    // start as well as the number before "!".
    QCOMPARE(tableNames(form), (std::vector<std::string>{"q.bmp", "tex.bmp"}));
    QCOMPARE(memberState(form, "q.bmp").bytes, std::string("q"));
    QCOMPARE(selectedLines(form), (QStringList{"q.bmp", "tex.bmp"}));
    QVERIFY(window.seam.boxes.empty());
}

// Supplies main(), which creates the application object the windows need and runs the slots. The
// moc output is included below because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_MAIN(TestDrop)
#include "tst_drop.moc"
