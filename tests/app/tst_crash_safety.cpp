// Crash safety of real saves: the program, run on a command line that saves, is
// killed (SIGKILL, through MORAPACK_FAULT) right after each of its file operations in
// turn. After every kill the archive loads as the old one or the new one, byte for
// byte, with no temporary file left; and the next run, which finds the files as the
// kill left them, saves the new archive.

#include <QTemporaryDir>
#include <QTest>

#include "support/ProgramRun.h"

using testsupport::Contents;
using testsupport::contentsOf;
using testsupport::describe;
using testsupport::readPair;
using testsupport::runProgram;

namespace {

const std::vector<testsupport::Member> kA = {{"k.bmp", "keep"}, {"x.bmp", "old-x"}, {"z.bmp", "zzz"}};
const std::vector<testsupport::Member> kB = {{"b.bmp", "bbb"}};

// a.tbl {k.bmp, x.bmp, z.bmp} (members back to back in name order), b.tbl {b.bmp} and
// the file x.bmp.
void makeWorkFolder(const QString& folder) {
    const std::string base = folder.toStdString() + "/";
    testsupport::writeArchive(base + "a.tbl", kA);
    testsupport::writeArchive(base + "b.tbl", kB);
    testsupport::writeFile(base + "x.bmp", "new-x");
}

}  // namespace

class CrashSafetyTest : public QObject {
    Q_OBJECT

private slots:
    void killedSaveLeavesOldOrNewArchive_data();
    void killedSaveLeavesOldOrNewArchive();
};

void CrashSafetyTest::killedSaveLeavesOldOrNewArchive_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("target");
    QTest::addColumn<Contents>("before");
    QTest::addColumn<Contents>("after");
    const Contents added = contentsOf({{"k.bmp", "keep"}, {"x.bmp", "new-x"}, {"z.bmp", "zzz"}});
    QTest::newRow("save with pack rebuild") << QStringList{"a.tbl", "x.bmp", "a.tbl"} << "a.tbl" << contentsOf(kA) << added;
    // z.bmp is the last member in the pack: the others stay back to back, and only the
    // table is written again.
    QTest::newRow("save without pack rebuild")
        << QStringList{"a.tbl", "/d", "z.bmp", "a.tbl"} << "a.tbl" << contentsOf(kA)
        << contentsOf({{"k.bmp", "keep"}, {"x.bmp", "old-x"}});
    QTest::newRow("save as over another pair") << QStringList{"a.tbl", "x.bmp", "b.tbl"} << "b.tbl" << contentsOf(kB) << added;
    QTest::newRow("new archive written over a pair")
        << QStringList{"x.bmp", "a.tbl"} << "a.tbl" << contentsOf(kA) << contentsOf({{"x.bmp", "new-x"}});
}

void CrashSafetyTest::killedSaveLeavesOldOrNewArchive() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, target);
    QFETCH(Contents, before);
    QFETCH(Contents, after);

    // The operations of the whole run, uninterrupted.
    QTemporaryDir tracing;
    makeWorkFolder(tracing.path());
    const testsupport::Run whole = runProgram(tracing.path(), arguments, "trace");
    QCOMPARE(whole.exitCode, 0);
    QCOMPARE(describe(readPair(tracing.path() + "/" + target)), describe(after));

    // A kill after each operation that changes the disk, and torn writes (half of a
    // write done, then the kill). The settings file and its folder, written at exit,
    // are left out: they are not the archive's.
    QStringList points;
    for (const testsupport::Operation& op : testsupport::operationsOf(whole)) {
        if (op.kind == "read" || op.path.contains("/home/morapack.ini") || op.path.contains("/home/.morapack.ini") ||
            op.path.endsWith("/home") || op.path.endsWith("/home/") || op.file == "morapack.ini" ||
            op.file == "system.reg")
            continue;
        points << QString("kill:%1:%2").arg(op.kind).arg(op.number);
        if (op.kind == "write") points << QString("short:write:%1,kill:write:%1").arg(op.number);
    }
    QVERIFY(points.size() >= 5);

    int sawOld = 0;
    int sawNew = 0;
    for (const QString& point : points) {
        QTemporaryDir work;
        makeWorkFolder(work.path());
        const std::map<QString, QByteArray> a = testsupport::snapshot(work.path());
        const testsupport::Run killed = runProgram(work.path(), arguments, point);
        QVERIFY2(killed.killed, qPrintable(point + ": not killed; " + killed.errors));

        // What the kill left, loaded with the core (which recovers) from a copy, so that
        // the next run finds the files exactly as the kill left them.
        const QString check = work.path() + "/check";
        testsupport::copyFiles(work.path(), check);
        const Contents loaded = readPair(check + "/" + target);
        QVERIFY2(loaded == before || loaded == after, qPrintable(point + ": " + describe(loaded)));
        sawOld += loaded == before;
        sawNew += loaded == after && loaded != before;
        QVERIFY2(testsupport::saveTempFiles(check).isEmpty(), qPrintable(point));
        if (target != "a.tbl") {
            // The source pair of a Save as is never touched.
            for (const QString name : {"a.tbl", "a.pp"}) QCOMPARE(testsupport::snapshot(work.path())[name], a.at(name));
        }

        // The program itself, run again on the files as they were left, saves the new
        // archive. (Where the kill left the new archive already, a member the run
        // deletes is gone, and the run says so: the only message it may give.)
        const testsupport::Run again = runProgram(work.path(), arguments);
        const bool onlyMemberGone =
            again.boxes.size() == 1 && again.boxes.front().contains(QStringLiteral("このメンバーはありません。"));
        QVERIFY2(again.exitCode == 0 || (loaded == after && onlyMemberGone),
                 qPrintable(point + ": the next run failed: " + again.errors));
        QVERIFY2(readPair(work.path() + "/" + target) == after, qPrintable(point));
        QVERIFY2(testsupport::saveTempFiles(work.path()).isEmpty(), qPrintable(point));
    }
    // The kills fell on both sides of the renames.
    QVERIFY(sawOld > 0);
    QVERIFY(sawNew > 0);
}

QTEST_GUILESS_MAIN(CrashSafetyTest)
#include "tst_crash_safety.moc"
