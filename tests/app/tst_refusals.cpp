// What the programs refuse rather than leave a wrong pair, run as a user would run them
// (the window's command line without a display, and morapack-tool), each case in a
// folder of its own: a table waiting from some stopped save that nothing proves, a
// save whose second rename could never follow the first (a folder at the table's name,
// another user's table in a sticky folder), a source pair rewritten behind the program's
// back, read-only files of the pair, a huge file or a FIFO given as a table, and special
// files given as files to add. Each refusal exits with 1, names the file, and leaves
// the pair exactly as it was.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "support/ArchiveBuilder.h"
#include "support/ProgramRun.h"
#include "editor/texts.h"

using testsupport::Member;

namespace {

const std::vector<Member> kPair = {{"x.bin", "xxxx-bytes"}, {"y.bin", testsupport::patternBytes(3000, 2)}};
// Another pair, whose pack is long enough to serve kPair's offsets too.
const std::vector<Member> kOtherPair = {{"p.bin", testsupport::patternBytes(5000, 3)}, {"q.bin", "q"}};
constexpr uid_t kOtherUser = 65534;  // nobody

// What happens to the folder while the program is held by a "pause" rule: the rule's
// operation is found in a traced run of the same command on a fresh copy of the folder.
struct Hold {
    QString kind;   // "open", "fsync" ...
    QString file;   // the file name the operation is on
    std::function<void(const QString& folder)> meanwhile;
};

struct Case {
    const char* name;
    std::function<void(const QString& folder)> prepare;
    QString program;  // "morapack" or "morapack-tool"
    QStringList arguments;
    std::optional<Hold> hold;
    bool asOtherUser = false;  // run as `nobody` (needs the superuser to start it)
    int exitCode = 1;
    QStringList said;  // texts standard error must hold
    std::function<void(const QString& folder)> check;  // what must hold on disk afterwards
};

QString programPath(const QString& program) { return qEnvironmentVariable("MORAPACK_BUILD_DIR") + "/" + program; }

void startIn(QProcess& process, const QString& folder, const Case& c, const QString& fault) {
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("MORAPACK_HOME", folder + (c.asOtherUser ? "/home-other" : "/home"));
    env.insert("WINEPREFIX", folder + "/no-wine");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    if (fault.isEmpty()) env.remove("MORAPACK_FAULT");
    else env.insert("MORAPACK_FAULT", fault);
    process.setProcessEnvironment(env);
    if (c.asOtherUser) {
        QStringList arguments{QString("--reuid=%1").arg(kOtherUser), QString("--regid=%1").arg(kOtherUser),
                              "--clear-groups", programPath(c.program)};
        process.start("setpriv", arguments + c.arguments);
    } else {
        process.start(programPath(c.program), c.arguments);
    }
}

// The number of the first operation of `kind` on `file` in a traced run, or 0.
int operationNumber(const Case& c, const Hold& hold) {
    QTemporaryDir twin;
    c.prepare(twin.path());
    QProcess process;
    startIn(process, twin.path(), c, "trace");
    const testsupport::Run traced = testsupport::finishProgram(process);
    for (const testsupport::Operation& op : testsupport::operationsOf(traced))
        if (op.kind == hold.kind && op.file == hold.file) return op.number;
    return 0;
}

std::string at(const QString& folder, const QString& name) { return (folder + "/" + name).toStdString(); }

// The pair a.tbl/a.pp of kPair, and g.txt to add.
void writeWork(const QString& folder) {
    testsupport::writeArchive(at(folder, "a.tbl"), kPair);
    testsupport::writeFile(at(folder, "g.txt"), "added");
}

// Every file of the folder (names and bytes) but the program folder and the files of a
// save in progress.
std::map<QString, QByteArray> pairFiles(const QString& folder, bool withSaveFiles = true) {
    std::map<QString, QByteArray> files = testsupport::snapshot(folder);
    const QStringList saveFiles = testsupport::saveTempFiles(folder);
    for (auto it = files.begin(); it != files.end();)
        it = it->first.startsWith("home") || (!withSaveFiles && saveFiles.contains(it->first)) ? files.erase(it)
                                                                                               : std::next(it);
    return files;
}

// Rewrites the first bytes of `name` in place, its length kept, and sets its times
// back to what they were: what another program may do, and what a check of size and
// modification time alone does not see.
void rewriteInPlaceKeepingTimes(const QString& folder, const QString& name) {
    const std::string path = at(folder, name);
    struct stat before {};
    QVERIFY(::stat(path.c_str(), &before) == 0);
    const int fd = ::open(path.c_str(), O_WRONLY);
    QVERIFY(fd >= 0);
    QVERIFY(::pwrite(fd, "OTHER", 5, 0) == 5);
    ::close(fd);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    QVERIFY(::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0);
}

bool isSuperuser() { return ::geteuid() == 0; }

}  // namespace

class RefusalsTest : public QObject {
    Q_OBJECT

private slots:
    void refusedWithNothingChanged();
    void savesKeepThePermissionsOfTheFilesTheyReplace();
    void aHugeTableCostsLittle();
};

void RefusalsTest::refusedWithNothingChanged() {
    // The pair as it was before the run, for the checks.
    std::map<QString, QByteArray> before;
    const auto unchanged = [&before](const QString& folder) {
        const std::map<QString, QByteArray> after = pairFiles(folder);
        QVERIFY2(after == before, "the folder changed");
    };
    const auto staleWaitingTable = [](const QString& folder) {
        writeWork(folder);
        // Left by a save that stopped long ago, after which the pair was restored from a
        // backup: a table of another pack altogether.
        testsupport::writeFile(at(folder, "a.$t$"),
                               testsupport::encodeTable(
                                   testsupport::buildArchive({{"big.bin", testsupport::patternBytes(50000, 8)}}).table));
    };
    const QString unproven = QString::fromStdString(editor::Texts().failureText(archive::ErrorCode::SaveUnproven));
    const QString notReplaceable = QString::fromStdString(editor::Texts().failureText(archive::ErrorCode::TargetNotReplaceable));
    const QString readOnly = QString::fromStdString(editor::Texts().failureText(archive::ErrorCode::ReadOnlyTarget));
    const QString notRegular = QString::fromStdString(editor::Texts().failureText(archive::ErrorCode::NotRegularFile));
    const QString changed = "another program changed it since it was opened";

    std::vector<Case> cases = {
        {"a stale waiting table: the tool", staleWaitingTable, "morapack-tool", {"list", "a.tbl"}, {}, false, 1,
         {"a.$t$", "a.pp", "nothing proves"}, unchanged},
        {"a stale waiting table: the window", staleWaitingTable, "morapack", {"a.tbl", "g.txt", "a.tbl"}, {}, false, 1,
         {unproven, "a.$t$"}, unchanged},
        {"a folder at the target table",
         [](const QString& folder) {
             writeWork(folder);
             QDir().mkpath(folder + "/d.tbl/inside");
         },
         "morapack", {"a.tbl", "g.txt", "d.tbl"}, {}, false, 1, {notReplaceable, "d.tbl"}, unchanged},
        {"the table read-only: the tool",
         [](const QString& folder) {
             writeWork(folder);
             ::chmod(at(folder, "a.tbl").c_str(), 0444);
         },
         "morapack-tool", {"add", "a.tbl", "g.txt"}, {}, false, 1, {"not saved over a.tbl: it is read-only"}, unchanged},
        {"the pack read-only: the window",
         [](const QString& folder) {
             writeWork(folder);
             ::chmod(at(folder, "a.pp").c_str(), 0444);
         },
         "morapack", {"a.tbl", "g.txt", "a.tbl"}, {}, false, 1, {readOnly, "a.pp"}, unchanged},
        {"the source pack rewritten in place, its time set back, before the save", writeWork, "morapack-tool",
         {"add", "a.tbl", "g.txt"},
         Hold{"open", "g.txt", [](const QString& folder) { rewriteInPlaceKeepingTimes(folder, "a.pp"); }}, false, 1,
         {changed}, nullptr},
        {"the source pack rewritten in place while it was copied", writeWork, "morapack-tool", {"add", "a.tbl", "g.txt"},
         Hold{"fsync", "a.$p$", [](const QString& folder) { rewriteInPlaceKeepingTimes(folder, "a.pp"); }}, false, 1,
         {changed}, nullptr},
        // Not a refusal: the pair that lies there once the table is read is the one
        // loaded, and saved, whole.
        {"another pair renamed into place while the table is read",
         [](const QString& folder) {
             writeWork(folder);
             testsupport::writeArchive(at(folder, "b.tbl"), kOtherPair);
         },
         "morapack-tool", {"add", "a.tbl", "g.txt"},
         Hold{"read", "a.tbl",
              [](const QString& folder) {
                  QVERIFY(QFile::rename(folder + "/b.tbl", folder + "/a.tbl.new"));
                  QVERIFY(::rename(at(folder, "a.tbl.new").c_str(), at(folder, "a.tbl").c_str()) == 0);
                  QVERIFY(::rename(at(folder, "b.pp").c_str(), at(folder, "a.pp").c_str()) == 0);
              }},
         false, 0, {},
         [](const QString& folder) {
             std::vector<Member> expected = kOtherPair;
             expected.insert(expected.begin(), {"g.txt", "added"});  // table order: by name
             QVERIFY(testsupport::readArchive(at(folder, "a.tbl")) == expected);
         }},
        {"a FIFO given as the table",
         [](const QString& folder) { QVERIFY(::mkfifo(at(folder, "f.tbl").c_str(), 0644) == 0); }, "morapack-tool",
         {"list", "f.tbl"}, {}, false, 1, {"cannot open the table f.tbl: not a regular file"}, nullptr},
        {"a FIFO given as a file to add: the tool",
         [](const QString& folder) {
             writeWork(folder);
             QVERIFY(::mkfifo(at(folder, "fifo.bmp").c_str(), 0644) == 0);
         },
         "morapack-tool", {"add", "a.tbl", "fifo.bmp"}, {}, false, 1, {"cannot add fifo.bmp: not a regular file"},
         unchanged},
        {"a FIFO given as a file to add: the window",
         [](const QString& folder) {
             writeWork(folder);
             QVERIFY(::mkfifo(at(folder, "fifo.bmp").c_str(), 0644) == 0);
         },
         "morapack", {"a.tbl", "fifo.bmp", "a.tbl"}, {}, false, 1, {"fifo.bmp", notRegular},
         [](const QString& folder) { QVERIFY(testsupport::readArchive(at(folder, "a.tbl")) == kPair); }},
        {"a device given as a file to add", writeWork, "morapack-tool", {"add", "a.tbl", "/dev/zero"}, {}, false, 1,
         {"cannot add /dev/zero: not a regular file"}, unchanged},
    };
    if (isSuperuser()) {
        // A sticky folder shared by two users: the pack is this user's, the table the
        // other's (writable by everyone, so only the sticky bit stands in the way).
        cases.push_back({"another user's table in a sticky folder",
                         [](const QString& folder) {
                             ::chmod(folder.toLocal8Bit().constData(), 01777);
                             writeWork(folder);
                             ::chmod(at(folder, "a.tbl").c_str(), 0666);
                             QVERIFY(::chown(at(folder, "a.pp").c_str(), kOtherUser, kOtherUser) == 0);
                             QDir().mkpath(folder + "/home-other");
                             QVERIFY(::chown(at(folder, "home-other").c_str(), kOtherUser, kOtherUser) == 0);
                         },
                         "morapack-tool", {"add", "a.tbl", "g.txt"}, {}, true, 1,
                         {"not saved over", "a.tbl: owned by another user"}, unchanged});
    }

    for (const Case& c : cases) {
        QTemporaryDir work;
        const QString folder = work.path();
        c.prepare(folder);
        before = pairFiles(folder);
        QProcess process;
        if (c.hold) {
            const int number = operationNumber(c, *c.hold);
            QVERIFY2(number > 0, c.name);
            const QString marker = folder + "-held";
            startIn(process, folder, c, QString("pause:%1:%2:%3").arg(c.hold->kind).arg(number).arg(marker));
            QVERIFY2(testsupport::waitForFile(marker), c.name);
            c.hold->meanwhile(folder);
            // What the other program left is what must stay; the held save's own files go.
            before = pairFiles(folder, false);
            QFile::remove(marker);
        } else {
            startIn(process, folder, c, {});
        }
        const testsupport::Run outcome = testsupport::finishProgram(process);
        QVERIFY2(outcome.finished, c.name);
        QVERIFY2(outcome.exitCode == c.exitCode, qPrintable(QString(c.name) + ": " + outcome.errors));
        for (const QString& text : c.said)
            QVERIFY2(outcome.errors.contains(text), qPrintable(QString(c.name) + ": " + outcome.errors));
        if (c.check) {
            const bool failedBefore = QTest::currentTestFailed();
            c.check(folder);
            if (!failedBefore && QTest::currentTestFailed()) qWarning("in the case \"%s\"", c.name);
        }
        if (c.hold && c.exitCode != 0) QVERIFY2(pairFiles(folder) == before, c.name);
        if (c.hold) QVERIFY2(testsupport::saveTempFiles(folder).isEmpty(), c.name);
        ::chmod(folder.toLocal8Bit().constData(), 0700);
    }
}

// A save keeps each replaced file's permissions and group: a private table stays
// private.
void RefusalsTest::savesKeepThePermissionsOfTheFilesTheyReplace() {
    QTemporaryDir work;
    const QString folder = work.path();
    writeWork(folder);
    QVERIFY(::chmod(at(folder, "a.tbl").c_str(), 0600) == 0);
    QVERIFY(::chmod(at(folder, "a.pp").c_str(), 0640) == 0);
    const gid_t group = isSuperuser() ? 100 : ::getegid();  // "users", which the superuser may give
    QVERIFY(::chown(at(folder, "a.tbl").c_str(), uid_t(-1), group) == 0);
    const testsupport::Run run = testsupport::runTool(folder, {"add", "a.tbl", "g.txt"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    struct stat table {};
    struct stat pack {};
    QVERIFY(::stat(at(folder, "a.tbl").c_str(), &table) == 0);
    QVERIFY(::stat(at(folder, "a.pp").c_str(), &pack) == 0);
    QCOMPARE(table.st_mode & 07777, mode_t(0600));
    QCOMPARE(pack.st_mode & 07777, mode_t(0640));
    QCOMPARE(table.st_gid, group);
    QCOMPARE(int(testsupport::readArchive(at(folder, "a.tbl")).size()), 3);
}

// A link to a file of a gigabyte given as a table: refused after its first bytes, with
// little memory, whatever those bytes say.
void RefusalsTest::aHugeTableCostsLittle() {
    QTemporaryDir work;
    const QString folder = work.path();
    for (const bool randomHead : {false, true}) {
        const std::string huge = at(folder, "huge.bin");
        {
            QFile file(QString::fromStdString(huge));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (randomHead) file.write(QByteArray::fromStdString(testsupport::patternBytes(4096, 77)));
            QVERIFY(file.resize(qint64(1) << 30));  // sparse: costs no disk
        }
        QFile::remove(folder + "/h.tbl");
        QVERIFY(QFile::link(QString::fromStdString(huge), folder + "/h.tbl"));
        const testsupport::Run run = testsupport::runTool(folder, {"list", "h.tbl"});
        QVERIFY2(run.exitCode == 1, qPrintable(run.errors));
        QVERIFY2(run.errors.contains("cannot read the table h.tbl"), qPrintable(run.errors));
        rusage usage {};
        QVERIFY(::getrusage(RUSAGE_CHILDREN, &usage) == 0);
        // Peak memory of any program this test started, in KiB: far below the gigabyte.
        QVERIFY2(usage.ru_maxrss < 200 * 1024, qPrintable(QString::number(usage.ru_maxrss)));
    }
}

QTEST_MAIN(RefusalsTest)
#include "tst_refusals.moc"
