// The window program run as a user starts it from a terminal: --help and --version,
// their output lost on a full device, and what it says when it has no display and
// nothing to do.

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include "version.h"

namespace {

struct Result {
    int status = -1;
    QString out;
    QString err;
};

// Runs build/morapack with `arguments` in a folder of its own, without a display and
// without QT_QPA_PLATFORM (as a terminal without a desktop session has it); standard
// output goes to `outputFile` when one is named.
Result runProgram(const QStringList& arguments, const QString& outputFile = {}) {
    QTemporaryDir folder;
    QProcess process;
    process.setWorkingDirectory(folder.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    env.insert("MORAPACK_HOME", folder.path() + "/home");
    env.insert("WINEPREFIX", folder.path() + "/no-wine");
    process.setProcessEnvironment(env);
    if (!outputFile.isEmpty()) process.setStandardOutputFile(outputFile);
    process.start(qEnvironmentVariable("MORAPACK_BUILD_DIR") + "/morapack", arguments);
    Result result;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    if (process.exitStatus() == QProcess::NormalExit) result.status = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

}  // namespace

class StartTest : public QObject {
    Q_OBJECT

private slots:
    void helpAndVersionAreAnsweredAlone_data();
    void helpAndVersionAreAnsweredAlone();
    void withoutADisplayAndArgumentsItSaysWhy();
};

void StartTest::helpAndVersionAreAnsweredAlone_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("start");  // how the answer begins
    QTest::newRow("--help") << "--help" << "Usage: morapack ";
    QTest::newRow("-h") << "-h" << "Usage: morapack ";
    QTest::newRow("--version") << "--version" << QString("morapack ") + morapack::kVersion + "\n";
}

void StartTest::helpAndVersionAreAnsweredAlone() {
    QFETCH(QString, option);
    QFETCH(QString, start);
    const Result answered = runProgram({option});
    QCOMPARE(answered.status, 0);
    QVERIFY2(answered.out.startsWith(start), qPrintable(answered.out));
    QCOMPARE(answered.err, QString());

    // An answer that cannot be written is a failed run, told in one line.
    const Result lost = runProgram({option}, "/dev/full");
    QCOMPARE(lost.status, 1);
    QCOMPARE(lost.err, QString("morapack: cannot write to standard output: ") + qt_error_string(ENOSPC) + "\n");
}

void StartTest::withoutADisplayAndArgumentsItSaysWhy() {
    // Nothing to do and no window to show: one line says so, and what to do instead.
    const Result idle = runProgram({});
    QCOMPARE(idle.status, 0);
    QCOMPARE(idle.out, QString());
    QCOMPARE(idle.err.count('\n'), 1);
    QVERIFY2(idle.err.startsWith("morapack: no display (DISPLAY and WAYLAND_DISPLAY are unset)"), qPrintable(idle.err));
    QVERIFY2(idle.err.contains("desktop session") && idle.err.contains("morapack --help"), qPrintable(idle.err));

    // With a command line there is work to do, and no notice: an argument naming no
    // file is reported as such.
    const Result working = runProgram({"missing.bmp"});
    QCOMPARE(working.status, 1);
    QVERIFY2(!working.err.contains("no display"), qPrintable(working.err));
}

QTEST_GUILESS_MAIN(StartTest)
#include "tst_start.moc"
