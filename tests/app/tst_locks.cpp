// Two copies of the program at once. A file that one copy holds (a table it loads, a
// pack it reads or is replacing, the files of a save in progress) cannot be used by
// another: the second copy gets its error box and loses nothing, and writes nothing
// over the first one's files.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "archive/failure.h"
#include "platform/locked_file.h"
#include "support/ProgramRun.h"
#include "editor/texts.h"

using testsupport::Contents;
using testsupport::contentsOf;
using testsupport::describe;
using testsupport::readPair;
using testsupport::runProgram;
using testsupport::waitForFile;

namespace {

const std::vector<testsupport::Member> kA = {{"k.bmp", "keep"}, {"x.bmp", "old-x"}, {"z.bmp", "zzz"}};
const Contents kOld = contentsOf(kA);
const Contents kNew = contentsOf({{"k.bmp", "keep"}, {"x.bmp", "new-x"}, {"z.bmp", "zzz"}});

void makeWorkFolder(const QString& folder) {
    const std::string base = folder.toStdString() + "/";
    testsupport::writeArchive(base + "a.tbl", kA);
    testsupport::writeFile(base + "x.bmp", "new-x");
    testsupport::writeFile(base + "y.bmp", "yyy");
}

const QString kOpen = QStringLiteral("ファイルを開く - MoraPack: ");
const QString kSave = QStringLiteral("ファイルの保存 - MoraPack: ");
// A file another program holds: what could not be done, and why.
const QString kHeld = QStringLiteral(" 他のプログラムがこのファイルを使っています。そのプログラムを終了してから、やり直してください。");
const QString kTableBusy = kOpen + QStringLiteral("テーブルファイルが開けません。") + kHeld;
// A save that finds the archive held by another program has written nothing.
const QString kArchiveInUse =
    kSave + QStringLiteral("他のプログラムがこのアーカイブを使っているため、保存しませんでした。何も書き込んでいません。");

}  // namespace

class LocksTest : public QObject {
    Q_OBJECT

private slots:
    void fileHeldElsewhereStopsTheRun_data();
    void fileHeldElsewhereStopsTheRun();
    void secondCopyCannotTouchASaveInProgress_data();
    void secondCopyCannotTouchASaveInProgress();
    void saveAfterAnotherProgramsSaveIsRefused();
};

// The refusal to save a command line's archive over a table that failed to load.
const QString kNotLoaded = QString::fromStdString(editor::Texts().failureText(archive::ErrorCode::TableNotLoaded));

void LocksTest::fileHeldElsewhereStopsTheRun_data() {
    QTest::addColumn<QString>("held");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("target");
    // The table cannot be loaded, so x.bmp goes into a new archive; writing that over
    // a.tbl would replace the pair the user could not open: refused, and the new
    // archive stays untitled, so that no later Save writes it there either.
    QTest::newRow("table held")
        << "a.tbl" << QStringList{"a.tbl", "x.bmp", "a.tbl"}
        << QStringList{kTableBusy, kSave + kNotLoaded, kSave + "無題 は保存されていません。"}
        << "a.tbl";
    // The pack is both the source of the members and the file the save would replace:
    // held by another program, it is in use, not unreadable.
    QTest::newRow("pack held, save")
        << "a.pp" << QStringList{"a.tbl", "x.bmp", "a.tbl"}
        << QStringList{kArchiveInUse, kSave + "a.tbl は保存されていません。"} << "a.tbl";
    // Save as reads the held pack: it cannot, and says why.
    QTest::newRow("pack held, save as")
        << "a.pp" << QStringList{"a.tbl", "x.bmp", "b.tbl"}
        << QStringList{kSave + "実体ファイルが読み込めません。" + kHeld, kSave + "b.tbl は保存されていません。"}
        << "b.tbl";
    // Another copy saving b.tbl holds b.tbl: a new archive is not written over it, and
    // nothing was written, which the box says instead of a table not put in place.
    QTest::newRow("target table held")
        << "b.tbl" << QStringList{"x.bmp", "b.tbl"} << QStringList{kArchiveInUse, kSave + "b.tbl は保存されていません。"}
        << "b.tbl";
}

void LocksTest::fileHeldElsewhereStopsTheRun() {
    QFETCH(QString, held);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, boxes);
    QFETCH(QString, target);
    QTemporaryDir work;
    makeWorkFolder(work.path());
    testsupport::writeArchive((work.path() + "/b.tbl").toStdString(), {{"b.bmp", "bbb"}});
    const Contents targetBefore = readPair(work.path() + "/" + target);
    const auto before = testsupport::snapshot(work.path());

    platform::LockedFile holder = platform::LockedFile::openForReading((work.path() + "/" + held).toStdString());
    QVERIFY(holder.isOpen());
    const testsupport::Run run = runProgram(work.path(), arguments);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.boxes, boxes);
    // Nothing written: every file of the folder as it was, no staged file left.
    const auto after = testsupport::snapshot(work.path());
    for (const auto& [name, bytes] : before) {
        if (name.startsWith("home/")) continue;
        QVERIFY2(after.count(name) && after.at(name) == bytes, qPrintable(name));
    }
    QVERIFY(testsupport::saveTempFiles(work.path()).isEmpty());
    QVERIFY(testsupport::stagedFiles(work.path()).isEmpty());

    // Once the other holder lets go, the same run works.
    holder.close();
    const testsupport::Run again = runProgram(work.path(), arguments);
    QVERIFY2(again.exitCode == 0, qPrintable(again.errors));
    QVERIFY(readPair(work.path() + "/" + target) != targetBefore);
}

void LocksTest::secondCopyCannotTouchASaveInProgress_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file");
    QTest::newRow("writing the new pack") << "write" << "a.$p$";
    QTest::newRow("new table written, nothing renamed") << "fsync" << "a.$t$";
    QTest::newRow("between the renames") << "rename" << "a.$p$";
    QTest::newRow("both renamed") << "rename" << "a.$t$";
}

void LocksTest::secondCopyCannotTouchASaveInProgress() {
    QFETCH(QString, kind);
    QFETCH(QString, file);
    const QStringList first{"a.tbl", "x.bmp", "a.tbl"};

    // Where the first copy's save stops: the number of the operation in a traced run.
    int number = 0;
    {
        QTemporaryDir tracing;
        makeWorkFolder(tracing.path());
        const testsupport::Run traced = runProgram(tracing.path(), first, "trace");
        QCOMPARE(traced.exitCode, 0);
        for (const testsupport::Operation& op : testsupport::operationsOf(traced))
            if (number == 0 && op.kind == kind && op.file == file) number = op.number;
        QVERIFY(number > 0);
    }

    QTemporaryDir work;
    makeWorkFolder(work.path());
    const QString marker = work.path() + "/paused";
    QProcess saving;
    testsupport::startProgram(saving, work.path(), first, QString("pause:%1:%2:%3").arg(kind).arg(number).arg(marker));
    QVERIFY(waitForFile(marker));
    const auto during = testsupport::snapshot(work.path());

    // The second copy, with its own program folder: it can neither load the table nor
    // write an archive over it, and what it tried leaves no trace.
    for (const QStringList& second : {QStringList{"a.tbl", "y.bmp", "a.tbl"}, QStringList{"a.tbl", "c.tbl"},
                                      QStringList{"y.bmp", "a.tbl"}}) {
        const testsupport::Run run = runProgram(work.path(), second, {}, work.path() + "/home2");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(!run.boxes.isEmpty(), qPrintable(second.join(' ')));
        if (second.first() == "a.tbl") QCOMPARE(run.boxes.first(), kTableBusy);
        // Refused as a table that could not be loaded, or one that another copy holds.
        QVERIFY2(run.boxes.contains(kArchiveInUse) || run.boxes.contains(kSave + kNotLoaded) || second.last() == "c.tbl",
                 qPrintable(run.boxes.join(" | ")));
        const auto after = testsupport::snapshot(work.path());
        for (const auto& [name, bytes] : during) {
            if (name.startsWith("home") || name == "paused") continue;
            QVERIFY2(after.count(name) && after.at(name) == bytes, qPrintable(second.join(' ') + ": " + name));
        }
        QVERIFY(!QFile::exists(work.path() + "/c.tbl"));
        QVERIFY(QDir(work.path() + "/home2/Temp").entryList(QDir::Files).isEmpty());
    }

    // The first copy finishes its save undisturbed.
    QFile::remove(marker);
    const testsupport::Run saved = testsupport::finishProgram(saving);
    QVERIFY2(saved.exitCode == 0, qPrintable(saved.errors));
    QVERIFY(readPair(work.path() + "/a.tbl") == kNew);
    QVERIFY(testsupport::saveTempFiles(work.path()).isEmpty());
}

// The window loads a.tbl and, before it saves, morapack-tool adds a file to the same
// archive, rebuilding its pack. The window's table now describes a pack that is gone:
// its save (after deleting a member) is refused before anything is written, and the
// pair stays exactly as the tool wrote it.
void LocksTest::saveAfterAnotherProgramsSaveIsRefused() {
    const QStringList arguments{"a.tbl", "y.bmp", "/d", "k.bmp", "a.tbl"};
    // The window is held while it stages y.bmp, after the table was loaded and closed:
    // at the open of y.bmp in a traced run.
    int number = 0;
    {
        QTemporaryDir tracing;
        makeWorkFolder(tracing.path());
        const testsupport::Run traced = runProgram(tracing.path(), arguments, "trace");
        QCOMPARE(traced.exitCode, 0);
        for (const testsupport::Operation& op : testsupport::operationsOf(traced))
            if (number == 0 && op.kind == "open" && op.file == "y.bmp") number = op.number;
        QVERIFY(number > 0);
    }

    QTemporaryDir work;
    makeWorkFolder(work.path());
    testsupport::writeFile((work.path() + "/new.bmp").toStdString(), "from the tool");
    const QString marker = work.path() + "/paused";
    QProcess window;
    testsupport::startProgram(window, work.path(), arguments, QString("pause:open:%1:%2").arg(number).arg(marker));
    QVERIFY(waitForFile(marker));

    const testsupport::Run tool = testsupport::runTool(work.path(), {"add", "a.tbl", "new.bmp"});
    QVERIFY2(tool.exitCode == 0, qPrintable(tool.errors));
    const auto written = testsupport::snapshot(work.path());
    QVERIFY(readPair(work.path() + "/a.tbl") ==
            contentsOf({{"k.bmp", "keep"}, {"new.bmp", "from the tool"}, {"x.bmp", "old-x"}, {"z.bmp", "zzz"}}));

    QFile::remove(marker);
    const testsupport::Run run = testsupport::finishProgram(window);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.boxes, (QStringList{kSave + QString::fromStdString(editor::Texts().failureText(archive::ErrorCode::SourceChanged)),
                                     kSave + "a.tbl は保存されていません。"}));
    const auto after = testsupport::snapshot(work.path());
    for (const QString& name : {QStringLiteral("a.tbl"), QStringLiteral("a.pp")})
        QVERIFY2(after.count(name) && after.at(name) == written.at(name), qPrintable(name));
    QVERIFY(testsupport::saveTempFiles(work.path()).isEmpty());
    QVERIFY(testsupport::stagedFiles(work.path()).isEmpty());
}

QTEST_GUILESS_MAIN(LocksTest)
#include "tst_locks.moc"
