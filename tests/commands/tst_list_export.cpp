// The list export through the real main window: the dialog, the list folder and the
// exact bytes of the list file.

#include <QAction>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "platform/locked_file.h"
#include "support/ArchiveBuilder.h"
#include "support/WindowFixture.h"

using testsupport::Member;
using testsupport::WindowFixture;

namespace {

// The title is compared exactly below, so the two trailing spaces are part of what the test pins
// down.
const QString kListTitle = QString::fromUtf8("WendoEdit用List Save file  ");

// Reads its argument as UTF-8, so it fits paths and expected texts but not the CP932 names that a
// list file holds.
QString q(const std::string& text) { return QString::fromStdString(text); }

// The answer is queued before the click because the click runs the open dialog to its end: the
// tests look at the loaded archive straight after this returns.
void openThroughDialog(WindowFixture& f, const std::string& table) {
    f.seam.openAnswers.push_back({q(table)});
    QTest::mouseClick(f.form->controls().openButton, Qt::LeftButton);
}

void stage(MainWindow& form, const std::string& name, const std::string& bytes) {
    testsupport::stageMember(form, name, bytes);
}

}  // namespace

// Each test builds its own WindowFixture, so recorded dialogs and boxes start empty and a count
// such as boxes.size() speaks for that test alone. A slot whose name ends in _data fills the rows
// for the slot of the same name without that ending, which Qt Test then runs once per row.
class ListExportTest : public QObject {
    Q_OBJECT

private slots:
    void exportsTheMembersOfASavedArchive() {
        WindowFixture f;
        const std::string foo = f.path("foo.tbl");
        // The 16 bytes in front of the first member shift the offsets: a.bmp starts at 16 and
        // b.bmp at 16 + 100 = 116. The list has to give these places in the pack, not places
        // counted from 0.
        testsupport::writeArchive(foo, {{"a.bmp", std::string(100, 'a')}, {"b.bmp", std::string(50, 'b')}},
                                  std::string(16, 'L'));
        openThroughDialog(f, foo);
        // Kept with its trailing slash, because the proposed path is this string with the table's
        // file name put behind it: lists/ and foo.tbl give lists/foo.tbl.
        f.form->editor().settings().listFolder = f.path("lists/");
        // The chosen folder has to exist, as the export does not create it; unwritableFile shows
        // what happens otherwise.
        QVERIFY(platform::makeFolders(f.path("out/")));
        const std::string out = f.path("out/foo list.tbl");
        f.seam.saveAnswers.push_back(q(out));
        QTest::mouseClick(f.form->controls().listButton, Qt::LeftButton);

        // One dialog comes from opening the archive and one from the export, so back() is the save
        // dialog.
        QCOMPARE(int(f.seam.fileDialogs.size()), 2);
        // This refers to an entry among the recorded dialogs. The second export below adds another
        // entry and may invalidate it, which is why that check asks for back() again.
        const DialogSeam::FileDialog& dialog = f.seam.fileDialogs.back();
        QCOMPARE(dialog.title, kListTitle);
        QCOMPARE(dialog.filter, QString("tbl list (*.tbl)"));
        QCOMPARE(dialog.defaultSuffix, QString("tbl"));
        QCOMPARE(dialog.initialPath, q(f.path("lists/foo.tbl")));
        QVERIFY(dialog.confirmOverwrite);
        QVERIFY(f.seam.boxes.empty());
        QCOMPARE(testsupport::readFile(out), std::string("a.bmp,16,100,foo.tbl\r\nb.bmp,116,50,foo.tbl\r\n"));
        // A successful export moves the list folder to the folder of the chosen file, again with
        // the slash.
        QCOMPARE(f.form->editor().settings().listFolder, f.path("out/"));
        QVERIFY(!f.form->editor().document().isModified());

        // The menu item runs the same export; the dialog now starts in the new folder.
        f.seam.saveAnswers.push_back(QString());
        // The empty answer cancels this second dialog, so nothing more is written and the proposed
        // path is what counts.
        f.form->controls().listAction->trigger();
        QCOMPARE(f.seam.fileDialogs.back().initialPath, q(f.path("out/foo.tbl")));
    }

    // Lines follow table order (name bytes), not the list's case-insensitive order.
    // Names and the table's own name are written as CP932 bytes, commas unquoted.
    void writesRawBytesInTableOrder() {
        WindowFixture f;
        // The lead byte 0x83 is above the ASCII range, so this name sorts last as long as name
        // bytes are compared as unsigned values.
        const std::string kanji = "\x83\x65\x83\x58\x83\x67.bmp";  // テスト.bmp in CP932
        const std::string table = f.path("テーブル.tbl");
        testsupport::writeArchive(table, {{"a.bmp", "1"}, {"B.bmp", "22"}, {kanji, "333"}, {"c,d.x", "4444"}});
        openThroughDialog(f, table);
        QCOMPARE(f.form->editor().list().nameAt(0), std::string("a.bmp"));  // the list: a before B
        const std::string out = f.path("list.tbl");
        testsupport::writeFile(out, "old content that is longer than the new one ......................................................");
        f.seam.saveAnswers.push_back(q(out));
        QTest::mouseClick(f.form->controls().listButton, Qt::LeftButton);
        const std::string tableField = "\x83\x65\x81\x5B\x83\x75\x83\x8B.tbl";  // テーブル.tbl in CP932
        // Byte order puts B (0x42) before a (0x61), then c (0x63), then the kanji name. The
        // offsets add up the lengths in that order: 0, then 0 + 2 = 2, 2 + 1 = 3 and 3 + 4 = 7.
        QCOMPARE(testsupport::readFile(out), "B.bmp,0,2," + tableField + "\r\n" +
                                                 "a.bmp,2,1," + tableField + "\r\n" +
                                                 "c,d.x,3,4," + tableField + "\r\n" +
                                                 kanji + ",7,3," + tableField + "\r\n");
    }

    // An archive that was never saved has no file name to offer: the dialog gets the bare list
    // folder, and the last field of each line stays empty while the comma before it remains.
    void untitledArchiveHasNoTableName() {
        WindowFixture f;
        f.form->editor().settings().listFolder = f.path("lists/");
        QTest::mouseClick(f.form->controls().newButton, Qt::LeftButton);
        // b.bmp is staged first, yet the lines come out in name order and the offsets follow the
        // lines: a.bmp at 0, b.bmp at 0 + 7 = 7.
        stage(*f.form, "b.bmp", std::string(5, 'b'));
        stage(*f.form, "a.bmp", std::string(7, 'a'));
        const std::string out = f.path("untitled.tbl");
        f.seam.saveAnswers.push_back(q(out));
        QTest::mouseClick(f.form->controls().listButton, Qt::LeftButton);
        QCOMPARE(f.seam.fileDialogs.back().initialPath, q(f.path("lists/")));
        // Staged members make the first offset 0.
        QCOMPARE(testsupport::readFile(out), std::string("a.bmp,0,7,\r\nb.bmp,7,5,\r\n"));
        QVERIFY(f.form->editor().document().isModified());  // the export does not touch the archive's state
    }

    // An archive without members still gives a list file, of zero bytes and without a message;
    // what the chosen file held before is gone.
    void noMembersGiveAnEmptyFile() {
        WindowFixture f;
        testsupport::writeArchive(f.path("empty.tbl"), {});
        openThroughDialog(f, f.path("empty.tbl"));
        const std::string out = f.path("empty list.tbl");
        testsupport::writeFile(out, "previous list");
        f.seam.saveAnswers.push_back(q(out));
        QTest::mouseClick(f.form->controls().listButton, Qt::LeftButton);
        // Existence is checked apart from the size, so that a file removed instead of emptied
        // would be noticed.
        QVERIFY(platform::fileExists(out));
        QCOMPARE(platform::fileSize(out), std::uint64_t(0));
        QVERIFY(f.seam.boxes.empty());
    }

    // Offsets and lengths are printed as signed 32-bit numbers, and the running offset
    // wraps as a 32-bit value.
    void numbersAreSigned32Bit() {
        WindowFixture f;
        archive::TableImage table = archive::TableImage::newEmpty();
        // The export takes the first record's offset and adds the lengths. a starts at 0x7FFFFFF0
        // = 2147483632; adding 0x20 gives 0x80000010, printed as -2147483632; adding 0x90000000
        // gives 0x110000010, cut to 0x10000010 = 268435472. The offset 0xFFFFFFFF stored for c
        // does not appear in the list.
        const struct {
            const char* name;
            std::uint32_t offset;
            std::uint32_t length;
        } records[] = {{"a", 0x7FFFFFF0u, 0x20u}, {"b", 0x80000010u, 0x90000000u}, {"c", 0xFFFFFFFFu, 1u}};
        for (const auto& record : records) {
            // Room is made with grow() before each append(). The fields are set through the
            // returned index before sortAndReindex(), since sorting may move records to other
            // indexes.
            table.grow();
            const int i = table.append(record.name);
            table.setPackOffset(i, record.offset);
            table.setStoredLength(i, record.length);
        }
        table.sortAndReindex();
        testsupport::writeTable(f.path("big.tbl"), table);
        openThroughDialog(f, f.path("big.tbl"));
        // The leading span is the first record's offset, and the running offset of the export
        // starts from it.
        QCOMPARE(f.form->editor().document().session().leadingSpan(), 0x7FFFFFF0u);
        const std::string out = f.path("numbers.tbl");
        f.seam.saveAnswers.push_back(q(out));
        QTest::mouseClick(f.form->controls().listButton, Qt::LeftButton);
        QCOMPARE(testsupport::readFile(out), std::string("a,2147483632,32,big.tbl\r\n"
                                                         "b,-2147483632,-1879048192,big.tbl\r\n"
                                                         "c,268435472,1,big.tbl\r\n"));
    }

    // Cancelling must leave no trace: the list folder keeps its value, no box appears and nothing
    // is created at the path the dialog proposed.
    void cancelChangesNothing() {
        WindowFixture f;
        testsupport::writeArchive(f.path("foo.tbl"), {{"a.bmp", "a"}});
        openThroughDialog(f, f.path("foo.tbl"));
        f.form->editor().settings().listFolder = f.path("lists/");
        f.seam.saveAnswers.push_back(QString());
        QTest::mouseClick(f.form->controls().listButton, Qt::LeftButton);
        QCOMPARE(f.form->editor().settings().listFolder, f.path("lists/"));
        QVERIFY(f.seam.boxes.empty());
        QVERIFY(!platform::entryExists(f.path("lists/foo.tbl")));
    }

    // A file that cannot be written: an error box; the list folder has already moved
    // to the chosen folder, and the archive is untouched.
    void unwritableFile_data() {
        // Both columns are relative to the fixture's folder; the test passes them through f.path()
        // before use.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expectedFolder");
        QTest::newRow("missing folder") << "nowhere/list.tbl"
                                        << "nowhere/";
    }

    // A folder where the list goes: the dialog refuses it before anything is asked or
    // written, and goes back to the dialog.
    void aFolderOfTheListsNameIsRefusedByTheDialog() {
        WindowFixture f;
        // The trailing slash makes list.tbl itself a folder, so it holds the very name the list is
        // to be saved under.
        QVERIFY(platform::makeFolders(f.path("taken/list.tbl/")));
        testsupport::writeArchive(f.path("foo.tbl"), {{"a.bmp", "a"}});
        openThroughDialog(f, f.path("foo.tbl"));
        // Two answers are needed: the first is refused inside the dialog, which then asks again
        // and takes the second, a cancel. With one answer the repeated question would have nothing
        // to take.
        f.seam.saveAnswers.push_back(q(f.path("taken/list.tbl")));
        f.seam.saveAnswers.push_back(QString());
        QTest::mouseClick(f.form->controls().listButton, Qt::LeftButton);
        // Messages raised from within the save dialog are recorded in saveDialogBoxes, apart from
        // the window's own in boxes, which has to stay empty here.
        QCOMPARE(int(f.seam.saveDialogBoxes.size()), 1);
        QVERIFY2(f.seam.saveDialogBoxes[0].text.startsWith(q(f.path("taken/list.tbl")) + "\r\n" +
                                                            QString::fromUtf8("このファイルは置き換えられないため")),
                 qPrintable(f.seam.saveDialogBoxes[0].text));
        QVERIFY(f.seam.boxes.empty());
        // The dialog shown last starts at the refused path, not at the list folder.
        QCOMPARE(f.seam.fileDialogs.back().initialPath, q(f.path("taken/list.tbl")));
        QVERIFY(platform::folderExists(f.path("taken/list.tbl")));
    }
    void unwritableFile() {
        QFETCH(QString, chosen);
        QFETCH(QString, expectedFolder);
        WindowFixture f;
        QVERIFY(platform::makeFolders(f.path("taken/list.tbl/")));
        testsupport::writeArchive(f.path("foo.tbl"), {{"a.bmp", "a"}});
        openThroughDialog(f, f.path("foo.tbl"));
        f.seam.saveAnswers.push_back(q(f.path(chosen)));
        QTest::mouseClick(f.form->controls().listButton, Qt::LeftButton);
        // Here the path gets through the dialog and the write itself fails, so the message is
        // found in boxes, unlike the refusal inside the dialog.
        QCOMPARE(int(f.seam.boxes.size()), 1);
        QCOMPARE(f.seam.boxes[0].text, QString::fromUtf8("リストファイルに書き込めません。"));
        QCOMPARE(f.seam.boxes[0].title, QString::fromUtf8("ファイルの保存 - MoraPack"));
        QCOMPARE(f.seam.boxes[0].icon, DialogSeam::Icon::Error);
        QCOMPARE(f.form->editor().settings().listFolder, f.path(expectedFolder));
        QVERIFY(f.form->editor().document().table());
        QVERIFY(!f.form->editor().document().isModified());
        // The archive stays open under its own name; the name chosen for the list must not reach
        // the title.
        QCOMPARE(f.form->windowTitle(), QString("foo.tbl - MoraPack v.1.04"));
    }

    // A list written over a table or pack destroys that archive: refused with a box
    // that says why, nothing written, the list folder and the window as they were.
    void archiveFilesAreRefused_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("openArchive");  // the open archive's own file, or another's
        QTest::newRow("the open table") << "foo.tbl" << true;
        QTest::newRow("the open pack") << "foo.pp" << true;
        QTest::newRow("a link to the open table") << "link.tbl" << true;
        // The pack on disk is sub/BAR.PP. Where letter case matters, sub/bar.pp names no file at
        // all, yet it has to count as the open archive's pack.
        QTest::newRow("the open pair's pack in another letter case") << "sub/bar.pp" << true;
        QTest::newRow("another table with its pack") << "other.tbl" << false;
        QTest::newRow("another table with its pack in capitals") << "OTHER.TBL" << false;
        QTest::newRow("another pack with its table") << "other.pp" << false;
    }
    void archiveFilesAreRefused() {
        QFETCH(QString, target);
        QFETCH(bool, openArchive);
        WindowFixture f;
        testsupport::writeArchive(f.path("other.tbl"), {{"x.bmp", "x"}});
        // Writing other.tbl, renaming both files to capitals and writing other.tbl again leaves
        // two separate pairs. This needs a file system that tells letter case apart.
        QVERIFY(platform::renameFile(f.path("other.tbl"), f.path("OTHER.TBL")) &&
                platform::renameFile(f.path("other.pp"), f.path("OTHER.PP")));
        testsupport::writeArchive(f.path("other.tbl"), {{"y.bmp", "y"}});
        QVERIFY(platform::makeFolders(f.path("sub/")));
        std::string table = f.path("foo.tbl");
        if (target.startsWith("sub/")) {
            // Copied from Windows: the pack's name differs from the table's in case.
            table = f.path("sub/bar.tbl");
            testsupport::writeArchive(table, {{"a.bmp", "a"}});
            QVERIFY(platform::renameFile(f.path("sub/bar.pp"), f.path("sub/BAR.PP")));
        } else {
            testsupport::writeArchive(table, {{"a.bmp", "a"}});
        }
        // In the sub/ row foo.tbl is not written, so the link points at nothing there; symlink()
        // accepts such a target.
        QVERIFY(::symlink(f.path("foo.tbl").c_str(), f.path("link.tbl").c_str()) == 0);
        openThroughDialog(f, table);
        f.form->editor().settings().listFolder = f.path("lists/");
        // The contents of the archive files present in this row, taken before the export. The loop
        // at the end compares them all, so a write that landed in a file other than the chosen one
        // is caught too.
        std::vector<std::pair<std::string, std::string>> archiveFiles;
        for (const char* name : {"foo.tbl", "foo.pp", "other.tbl", "other.pp", "OTHER.TBL", "OTHER.PP", "sub/bar.tbl",
                                 "sub/BAR.PP"})
            if (platform::fileExists(f.path(name))) archiveFiles.emplace_back(f.path(name), testsupport::readFile(f.path(name)));
        const std::string chosen = f.path(target);
        // For sub/bar.pp this is false where letter case matters, and the later comparison then
        // demands that the refused export did not create the file.
        const bool existed = platform::fileExists(chosen);
        const std::string before = existed ? testsupport::readFile(chosen) : std::string();

        f.seam.saveAnswers.push_back(q(chosen));
        QTest::mouseClick(f.form->controls().listButton, Qt::LeftButton);

        QCOMPARE(int(f.seam.boxes.size()), 1);
        QCOMPARE(f.seam.boxes[0].text,
                 openArchive ? QString::fromUtf8("開いているアーカイブのファイルにはリストを保存できません。")
                             : QString::fromUtf8("このファイルはアーカイブのテーブルファイルかイメージファイルのため、"
                                                 "リストを保存できません。"));
        QCOMPARE(f.seam.boxes[0].title, QString::fromUtf8("ファイルの保存 - MoraPack"));
        QCOMPARE(f.seam.boxes[0].icon, DialogSeam::Icon::Error);
        QCOMPARE(platform::fileExists(chosen), existed);
        if (existed) QCOMPARE(testsupport::readFile(chosen), before);
        QCOMPARE(f.form->editor().settings().listFolder, f.path("lists/"));
        QVERIFY(!f.form->editor().document().isModified());
        for (const auto& [path, bytes] : archiveFiles) QCOMPARE(testsupport::readFile(path), bytes);
    }
};

// Supplies main(), which runs the slots of the class. The .moc file is included after it because a
// Q_OBJECT class defined in a .cpp file needs its generated code in the same translation unit;
// without it the program does not link.
QTEST_MAIN(ListExportTest)
#include "tst_list_export.moc"
