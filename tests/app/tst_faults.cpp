// Failing file operations (through MORAPACK_FAULT): every read, write, fsync, rename
// and open of an add operation and of a save is made to fail in turn, with EIO and
// with ENOSPC. Each time the right error box appears, the archive loses nothing (the
// pair on disk stays as it was, or, once the new pack is in place, loads as the new
// archive), no staged file is left behind, and the next save works.
//
// The real program is run for the error boxes and the files; a window in this
// process shows that the open archive (the table in memory and its staged files)
// stays as it was.

#include <QTemporaryDir>
#include <QTest>

#include <QTemporaryFile>

#include <cstdio>
#include <functional>
#include <set>

#include <unistd.h>

#include "app/MainWindow.h"
#include "archive/failure.h"
#include "platform/fault_injection.h"
#include "support/WindowFixture.h"
#include "support/ProgramRun.h"
#include "editor/texts.h"

using testsupport::Contents;
using testsupport::contentsOf;
using testsupport::describe;
using testsupport::readPair;
using testsupport::runProgram;

namespace {

const std::vector<testsupport::Member> kA = {{"k.bmp", "keep"}, {"x.bmp", "old-x"}, {"z.bmp", "zzz"}};
const Contents kOld = contentsOf(kA);
const Contents kNew = contentsOf({{"k.bmp", "keep"}, {"x.bmp", "new-x"}, {"z.bmp", "zzz"}});

void makeWorkFolder(const QString& folder) {
    const std::string base = folder.toStdString() + "/";
    testsupport::writeArchive(base + "a.tbl", kA);
    testsupport::writeFile(base + "x.bmp", "new-x");
}

const QString kSave = QStringLiteral("ファイルの保存 - MoraPack: ");
const QString kAdd = QStringLiteral("ファイルの追加 - MoraPack: ");
const QString kStagedCreate = kAdd + QStringLiteral("一時ファイルが作成できません。");
const QString kUnsaved = kSave + QStringLiteral("a.tbl は保存されていません。");

// What a failure of one operation of "a.tbl x.bmp a.tbl" must do.
struct Expected {
    bool inScope = true;      // an operation of the add or of the save
    QStringList boxes;        // the error boxes, in order; none: the run succeeds
    Contents archive = kNew;  // a.tbl afterwards, as loaded
};

// Once the new pack is in place, the new table waits in a.$t$ and loading puts it
// there; the box says so.
const QString kTableReplace = QString::fromStdString(editor::Texts().failureText(archive::ErrorCode::TableReplacedLater));

// The error box of a save whose operation `kind` on `file` fails, `seen` earlier
// operations of that kind on that file ("" for a folder: the pair's folder) having
// gone well; "" when the save can do without it: the locks taken on the pair being
// replaced, since only a holder elsewhere stops the save; the in-kernel copy, since
// the buffered copy takes over; the folder sync after both renames, which come what
// may are done.
QString saveFailureText(const QString& kind, const QString& file, int seen) {
    const bool staged = file.startsWith("Te") && file.endsWith(".$$$");
    if (staged && kind == "open") return "実体ファイルが開けません。";
    if ((staged || file == "a.pp") && kind == "read") return "実体ファイルが読み込めません。";
    // The table and the pack: the first open is the lock taken on each; after that, the
    // save reads them for the journal's record of the pair it found.
    if (file == "a.pp" && kind == "open" && seen > 0) return "実体ファイルが読み込めません。";
    if (file == "a.tbl" && (kind == "read" || (kind == "open" && seen > 0))) return "テーブルファイルが読み込めません。";
    // The journal: its creation, its lines; the new files: their creation, their bytes,
    // and the reading back of what was written for the journal's commit line.
    if ((file == "a.$j$" || file == "a.$t$") && kind == "open" && seen == 0) return "テーブルファイルが作成出来ません。";
    if (file == "a.$p$" && kind == "open" && seen == 0) return "イメージファイルが作成出来ません。";
    if ((file == "a.$j$" || file == "a.$t$") && (kind == "open" || kind == "read" || kind == "write" || kind == "fsync"))
        return "テーブルファイルに書き込めません。";
    if (file == "a.$p$" && (kind == "open" || kind == "read" || kind == "write" || kind == "fsync"))
        return "イメージファイルに書き込めません。";
    if (file == "a.$p$" && kind == "rename") return "イメージファイルを置き換えられません。";
    if (file == "a.$t$" && kind == "rename") return kTableReplace;
    // The pair's folder (opened, then synced) is synced after the journal begins and
    // before it commits (a failure takes the save back), after the pack's rename (the
    // table then waits, proven by the journal) and after the table's.
    if (file.isEmpty() && (kind == "open" || kind == "fsync")) {
        if (seen < 2) return "テーブルファイルに書き込めません。";
        if (seen == 2) return kTableReplace;
    }
    return {};
}

// What a box adds to the text of a failed write when the disk was full (the headless
// seam writes the box on one line).
const QString kDiskFull = QStringLiteral(" ディスクの空きが足りません。空きを作ってから、やり直してください。");

// A box of a failure with `error` (EIO, ENOSPC): a write that found the disk full says so.
QString withCause(const QString& box, const char* error) {
    static const QStringList writes{"テーブルファイルが作成出来ません。", "イメージファイルが作成出来ません。",
                                    "テーブルファイルに書き込めません。", "イメージファイルに書き込めません。",
                                    "イメージファイルを置き換えられません。", "一時ファイルが作成できません。", kTableReplace};
    if (QString(error) != "ENOSPC") return box;
    for (const QString& text : writes)
        if (box.endsWith(": " + text)) return box + kDiskFull;
    return box;
}

// `seen` counts the earlier operations of the same kind on the same file.
Expected expectationFor(const testsupport::Operation& op, int seen) {
    const QString& kind = op.kind;
    const QString& file = op.file;
    const bool staged = file.startsWith("Te") && file.endsWith(".$$$");
    Expected e;
    // Settings (the settings file and its folder), the Wine registry, and loading the
    // table before anything is added, are not part of this test (table loading has its
    // own).
    const bool settingsFolder = file.isEmpty() && (op.path.endsWith("/home") || op.path.endsWith("/home/"));
    if (file.contains("morapack.ini") || file == "system.reg" || settingsFolder ||
        (file == "a.tbl" && seen == 0 && (kind == "open" || kind == "read"))) {
        e.inScope = false;
        return e;
    }
    // The add: the staged file and its source. A failed staging leaves the archive
    // as it was, and the batch then writes it back unchanged.
    const auto addFails = [&](const QStringList& boxes) {
        e.boxes = boxes;
        e.archive = kOld;
        return e;
    };
    if (staged && kind == "open" && seen == 0) return addFails({kStagedCreate});
    if (file == "x.bmp" && kind == "open") return addFails({kSave + "実体ファイルが開けません。", kStagedCreate});
    if (file == "x.bmp" && kind == "read") return addFails({kSave + "実体ファイルが読み込めません。", kStagedCreate});
    if (staged && kind == "write" && seen == 0) return addFails({kSave + "イメージファイルに書き込めません。", kStagedCreate});
    // The save.
    // The table's first open and read were its loading, before the save.
    const QString text = saveFailureText(kind, file, file == "a.tbl" ? seen - 1 : seen);
    if (!text.isEmpty()) {
        e.boxes = QStringList{kSave + text, kUnsaved};
        e.archive = text == kTableReplace ? kNew : kOld;
    }
    return e;
}

}  // namespace

class FaultsTest : public QObject {
    Q_OBJECT

private slots:
    void everyFailureOfAddAndSaveIsReported();
    void openArchiveSurvivesEveryFailedSave();
    void openArchiveSurvivesEveryFailedStaging();
    void fileChangedWhileStagedIsRefused_data();
    void fileChangedWhileStagedIsRefused();
};

void FaultsTest::everyFailureOfAddAndSaveIsReported() {
    const QStringList arguments{"a.tbl", "x.bmp", "a.tbl"};
    QTemporaryDir tracing;
    makeWorkFolder(tracing.path());
    const testsupport::Run traced = runProgram(tracing.path(), arguments, "trace");
    QCOMPARE(traced.exitCode, 0);
    QVERIFY(traced.boxes.isEmpty());

    std::map<std::pair<QString, QString>, int> seen;
    std::set<QString> boxesSeen;
    int failures = 0;
    for (const testsupport::Operation& op : testsupport::operationsOf(traced)) {
        const int earlier = seen[{op.kind, op.file.isEmpty() ? op.path : op.file}]++;
        if (op.kind == "unlink") continue;  // a staged file that cannot be deleted is left over, nothing more
        const Expected expected = expectationFor(op, earlier);
        if (!expected.inScope) continue;
        for (const char* error : {"EIO", "ENOSPC"}) {
            const QString rules = QString("fail:%1:%2:%3").arg(op.kind).arg(op.number).arg(error);
            const QString what = rules + " (" + op.path + ")";
            QTemporaryDir work;
            makeWorkFolder(work.path());
            const auto before = testsupport::snapshot(work.path());

            const testsupport::Run run = runProgram(work.path(), arguments, rules);
            QVERIFY2(run.finished && !run.killed, qPrintable(what));
            QVERIFY2(run.exitCode == (expected.boxes.isEmpty() ? 0 : 1), qPrintable(what + ": " + run.errors));
            // The failing operation's box says its cause; the boxes after it are of the
            // whole operation (the staged file not made, the archive not saved).
            QStringList boxes = expected.boxes;
            if (!boxes.isEmpty()) boxes.first() = withCause(boxes.first(), error);
            QVERIFY2(run.boxes == boxes, qPrintable(what + ": " + run.boxes.join(" | ")));
            for (const QString& box : run.boxes) boxesSeen.insert(box);
            failures += !expected.boxes.isEmpty();

            // Nothing is lost: the pair is the old one, untouched, unless the new pack
            // was already in place; no staged file is left once the program has ended.
            if (expected.archive == kOld && !expected.boxes.isEmpty() && expected.boxes.last() == kUnsaved) {
                const auto after = testsupport::snapshot(work.path());
                for (const QString name : {"a.tbl", "a.pp"})
                    QVERIFY2(after.at(name) == before.at(name), qPrintable(what + ": " + name + " changed"));
            }
            QVERIFY2(testsupport::stagedFiles(work.path()).isEmpty(), qPrintable(what));
            const Contents loaded = readPair(work.path() + "/a.tbl");
            QVERIFY2(loaded == expected.archive, qPrintable(what + ": " + describe(loaded)));
            QVERIFY2(testsupport::saveTempFiles(work.path()).isEmpty(), qPrintable(what));

            // And the next run saves.
            const testsupport::Run again = runProgram(work.path(), arguments);
            QVERIFY2(again.exitCode == 0, qPrintable(what + ": the next run failed: " + again.errors));
            QVERIFY2(readPair(work.path() + "/a.tbl") == kNew, qPrintable(what));
        }
    }
    // Every box of the add and of the save came up.
    for (const QString& text : {QStringLiteral("イメージファイルが作成出来ません。"), QStringLiteral("実体ファイルが開けません。"),
                                QStringLiteral("実体ファイルが読み込めません。"), QStringLiteral("イメージファイルに書き込めません。"),
                                QStringLiteral("テーブルファイルが作成出来ません。"), QStringLiteral("テーブルファイルに書き込めません。"),
                                QStringLiteral("イメージファイルを置き換えられません。"),
                                kTableReplace})
        QVERIFY2(boxesSeen.count(kSave + text), qPrintable(text));
    QVERIFY(boxesSeen.count(kStagedCreate));
    QVERIFY(failures >= 20);
}

namespace {

// The open archive in memory: every record with its staged file's path, and the
// bytes of each staged file.
struct OpenArchive {
    std::vector<std::uint8_t> usedBytes;
    std::vector<std::string> stagedPaths;
    std::vector<std::string> stagedBytes;
    bool operator==(const OpenArchive& other) const {
        return usedBytes == other.usedBytes && stagedPaths == other.stagedPaths && stagedBytes == other.stagedBytes;
    }
};

OpenArchive openArchiveOf(const MainWindow& form) {
    OpenArchive state;
    const archive::TableImage& table = *form.editor().document().table();
    state.usedBytes.assign(table.block().begin(), table.block().begin() + table.used());
    for (int i = 0; i < int(table.entryCount()); ++i) {
        state.stagedPaths.push_back(table.stagedPath(i));
        state.stagedBytes.push_back(table.stagedPath(i).empty() ? std::string()
                                                                : testsupport::readFile(table.stagedPath(i)));
    }
    return state;
}

// Each member of the open archive still finds its bytes: in its staged file, or in
// the pack of the source at its offset.
Contents membersOf(const MainWindow& form) {
    const archive::TableImage& table = *form.editor().document().table();
    const std::string pack = testsupport::readFile(archive::packPathFor(form.editor().document().sourcePath()));
    std::vector<std::pair<std::string, std::string>> members;
    for (int i = 0; i < int(table.entryCount()); ++i) {
        const std::string& staged = table.stagedPath(i);
        const std::uint64_t end = std::uint64_t(table.packOffset(i)) + table.storedLength(i);
        members.emplace_back(table.name(i), !staged.empty() ? testsupport::readFile(staged)
                                            : end <= pack.size() ? pack.substr(table.packOffset(i), table.storedLength(i))
                                                                 : std::string("<outside the pack>"));
    }
    return members;
}

// A window with a.tbl open and x.bmp added: the archive a save is about to write.
std::unique_ptr<testsupport::WindowFixture> windowWithAddedFile() {
    auto fixture = std::make_unique<testsupport::WindowFixture>();
    makeWorkFolder(fixture->folder());
    MainWindow& form = *fixture->form;
    const std::string table = fixture->path("a.tbl");
    if (!form.editor().document().open(table)) return nullptr;
    form.editor().settings().confirmOnAdd = false;
    form.editor().settings().replaceOnAdd = true;
    bool added = false;
    if (!testsupport::stageOneFile(form, fixture->path("x.bmp"), added) || !added) return nullptr;
    form.editor().document().finishAdding(true);
    form.editor().showList({}, editor::ListChange::Scroll::AsReloaded);
    return fixture;
}

}  // namespace

void FaultsTest::openArchiveSurvivesEveryFailedSave() {
    // The operations of one save, traced in a twin window (the trace goes to standard
    // error, caught in a file meanwhile).
    std::vector<testsupport::Operation> operations;
    {
        auto twin = windowWithAddedFile();
        QVERIFY(twin);
        QTemporaryFile log;
        QVERIFY(log.open());
        std::fflush(stderr);
        const int savedError = ::dup(2);
        ::dup2(log.handle(), 2);
        platform::faults::configure("trace");
        twin->form->editor().save();
        platform::faults::configure(nullptr);
        std::fflush(stderr);
        ::dup2(savedError, 2);
        ::close(savedError);
        testsupport::Run traced;
        QFile written(log.fileName());
        QVERIFY(written.open(QIODevice::ReadOnly));
        for (const QString& line : QString::fromUtf8(written.readAll()).split('\n', Qt::SkipEmptyParts))
            if (line.startsWith("MORAPACK_FAULT")) traced.seam << line;
        operations = testsupport::operationsOf(traced);
        QVERIFY(twin->seam.boxes.empty());
        QVERIFY(!twin->form->editor().document().isModified());
        QVERIFY(operations.size() >= 10);
    }

    int failed = 0;
    // Folders are counted by their path: the pair's folder apart from the program's.
    std::map<std::pair<QString, QString>, int> seen;
    for (const testsupport::Operation& op : operations) {
        const int earlier = seen[{op.kind, op.file.isEmpty() ? op.path : op.file}]++;
        if (op.kind == "unlink") continue;
        const QString rules = QString("fail:%1:%2:EIO").arg(op.kind).arg(op.number);
        const QString what = rules + " (" + op.path + ")";
        const QString expected = saveFailureText(op.kind, op.file, earlier);
        auto fixture = windowWithAddedFile();
        QVERIFY(fixture);
        MainWindow& form = *fixture->form;
        const OpenArchive before = openArchiveOf(form);
        QVERIFY(membersOf(form) == kNew);

        platform::faults::configure(rules.toUtf8().constData());
        form.editor().save();
        platform::faults::configure(nullptr);

        if (expected.isEmpty()) {
            // A failure the save can do without.
            QVERIFY2(fixture->seam.boxes.empty(), qPrintable(what + ": " + fixture->seam.texts().join(" | ")));
            QVERIFY2(!form.editor().document().isModified(), qPrintable(what));
            QVERIFY2(readPair(fixture->folder() + "/a.tbl") == kNew, qPrintable(what));
            continue;
        }
        ++failed;
        QVERIFY2(fixture->seam.boxes.size() == 1, qPrintable(what + ": " + fixture->seam.texts().join(" | ")));
        const auto& box = fixture->seam.boxes.front();
        QCOMPARE(box.title, QStringLiteral("ファイルの保存 - MoraPack"));
        QCOMPARE(box.text, expected);
        QVERIFY2(form.editor().document().isModified(), qPrintable(what));
        // The archive in memory still holds every member's bytes; unless the new pack
        // was put in place (the table could not be), it is exactly as it was, staged
        // files included.
        QVERIFY2(membersOf(form) == kNew, qPrintable(what + ": " + describe(membersOf(form))));
        if (box.text != kTableReplace) {
            QVERIFY2(openArchiveOf(form) == before, qPrintable(what));
        }
        // A later save succeeds.
        fixture->seam.boxes.clear();
        form.editor().save();
        QVERIFY2(fixture->seam.boxes.empty(), qPrintable(what));
        QVERIFY(!form.editor().document().isModified());
        QVERIFY2(readPair(fixture->folder() + "/a.tbl") == kNew, qPrintable(what));
        QVERIFY2(QDir(fixture->folder() + "/Temp").entryList(QDir::Files).isEmpty(), qPrintable(what));
    }
    QVERIFY(failed >= 9);
}

namespace {

// Runs `work` with MORAPACK_FAULT's trace caught from standard error; the operations.
std::vector<testsupport::Operation> traced(const std::function<void()>& work) {
    QTemporaryFile log;
    if (!log.open()) return {};
    std::fflush(stderr);
    const int savedError = ::dup(2);
    ::dup2(log.handle(), 2);
    platform::faults::configure("trace");
    work();
    platform::faults::configure(nullptr);
    std::fflush(stderr);
    ::dup2(savedError, 2);
    ::close(savedError);
    QFile written(log.fileName());
    written.open(QIODevice::ReadOnly);
    testsupport::Run run;
    for (const QString& line : QString::fromUtf8(written.readAll()).split('\n', Qt::SkipEmptyParts))
        if (line.startsWith("MORAPACK_FAULT")) run.seam << line;
    return testsupport::operationsOf(run);
}

}  // namespace

// Staging a file into an archive that already holds a staged member: every failure
// shows its boxes and leaves the table, the earlier staged file and the staging
// folder as they were, also when the file was to replace the staged member.
void FaultsTest::openArchiveSurvivesEveryFailedStaging() {
    struct Source {
        const char* what;
        QString file;
        std::string bytes;
        Contents after;  // the archive once the file is staged
    };
    const Source sources[] = {
        {"replacing the staged member", "dir/x.bmp", "newer-x",
         contentsOf({{"k.bmp", "keep"}, {"x.bmp", "newer-x"}, {"z.bmp", "zzz"}})},
        {"a new member", "y.bmp", "yyy",
         contentsOf({{"k.bmp", "keep"}, {"x.bmp", "new-x"}, {"y.bmp", "yyy"}, {"z.bmp", "zzz"}})},
    };
    for (const Source& source : sources) {
        // The operations of one staging, in a twin window.
        std::vector<testsupport::Operation> operations;
        {
            auto twin = windowWithAddedFile();
            QVERIFY(twin);
            QDir().mkpath(twin->folder() + "/dir");
            testsupport::writeFile(twin->path(source.file), source.bytes);
            bool added = false;
            operations = traced([&] { testsupport::stageOneFile(*twin->form, twin->path(source.file), added); });
            QVERIFY(added);
            QVERIFY(membersOf(*twin->form) == source.after);
        }
        // Each operation failed in turn; the copy also when the kernel cannot copy, so
        // that the buffered copy's read and write fail as well.
        std::vector<std::pair<QString, QStringList>> cases;  // rules, boxes
        const QString sourceName = QString(source.file).section('/', -1);
        for (const testsupport::Operation& op : operations) {
            const QString rule = QString("fail:%1:%2:EIO").arg(op.kind).arg(op.number);
            const bool staged = op.file.startsWith("Te") && op.file.endsWith(".$$$");
            if (op.kind == "open" && staged) {
                cases.push_back({rule, {kStagedCreate}});
            } else if (op.kind == "open" && op.file == sourceName) {
                cases.push_back({rule, {kSave + "実体ファイルが開けません。", kStagedCreate}});
            } else if (op.kind == "read" && op.file == sourceName) {
                cases.push_back({rule, {kSave + "実体ファイルが読み込めません。", kStagedCreate}});
            } else if (op.kind == "write" && staged) {
                cases.push_back({rule, {kSave + "イメージファイルに書き込めません。", kStagedCreate}});
            } else if (op.kind == "copy") {
                cases.push_back({rule, {}});
                cases.push_back({rule + ",fail:read:1:ENOSPC", {kSave + "実体ファイルが読み込めません。", kStagedCreate}});
                cases.push_back({rule + ",fail:write:1:ENOSPC",
                                 {kSave + "イメージファイルに書き込めません。\r\n" + kDiskFull.trimmed(), kStagedCreate}});
            }
        }
        QVERIFY(cases.size() >= 4);

        for (const auto& [rule, boxes] : cases) {
            const QString what = QString(source.what) + ", " + rule;
            auto fixture = windowWithAddedFile();
            QVERIFY(fixture);
            MainWindow& form = *fixture->form;
            QDir().mkpath(fixture->folder() + "/dir");
            testsupport::writeFile(fixture->path(source.file), source.bytes);
            const OpenArchive before = openArchiveOf(form);
            const QStringList stagingBefore = QDir(fixture->folder() + "/Temp").entryList(QDir::Files);

            bool added = false;
            platform::faults::configure(rule.toUtf8().constData());
            const bool staged = testsupport::stageOneFile(form, fixture->path(source.file), added);
            platform::faults::configure(nullptr);

            QStringList shown;
            for (const auto& box : fixture->seam.boxes) shown << box.title + ": " + box.text;
            QVERIFY2(shown == boxes, qPrintable(what + ": " + shown.join(" | ")));
            if (boxes.isEmpty()) {
                QVERIFY2(staged && added, qPrintable(what));
                QVERIFY2(membersOf(form) == source.after, qPrintable(what));
                continue;
            }
            QVERIFY2(!staged, qPrintable(what));
            QVERIFY2(openArchiveOf(form) == before, qPrintable(what));
            QVERIFY2(QDir(fixture->folder() + "/Temp").entryList(QDir::Files) == stagingBefore, qPrintable(what));
            // Staging again works.
            fixture->seam.boxes.clear();
            QVERIFY2(testsupport::stageOneFile(form, fixture->path(source.file), added) && added, qPrintable(what));
            QVERIFY2(membersOf(form) == source.after, qPrintable(what));
        }
    }
}

// A file that another program writes to while it is being copied into its staged file
// is refused, never staged cut short or mixed: the program is held in the middle of
// the copy (after the in-kernel copy, or after the first piece of the buffered copy,
// which the failed in-kernel copy leaves to do everything), the file grows or shrinks
// meanwhile, and the add fails with nothing staged and nothing saved.
void FaultsTest::fileChangedWhileStagedIsRefused_data() {
    QTest::addColumn<QString>("rules");  // "%1": where the program is held
    QTest::addColumn<QString>("heldAfter");  // the kind of operation on big.bin it is held after
    QTest::addColumn<qint64>("newSize");
    constexpr qint64 kSize = 3 << 20;
    QTest::newRow("in-kernel copy, file grows") << "pause:copy:1:%1" << "" << kSize + 10;
    QTest::newRow("in-kernel copy, file shrinks") << "pause:copy:1:%1" << "" << kSize / 2;
    QTest::newRow("buffered copy, file grows") << "fail:copy:1:EXDEV,pause:read:%2:%1" << "read" << kSize + 10;
    QTest::newRow("buffered copy, file shrinks") << "fail:copy:1:EXDEV,pause:read:%2:%1" << "read" << kSize / 2;
}

void FaultsTest::fileChangedWhileStagedIsRefused() {
    QFETCH(QString, rules);
    QFETCH(QString, heldAfter);
    QFETCH(qint64, newSize);
    const QStringList arguments{"a.tbl", "big.bin"};
    std::string big(3 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = char((i * 2654435761u) >> 13);
    const auto makeFolder = [&big](const QString& folder) {
        makeWorkFolder(folder);
        testsupport::writeFile((folder + "/big.bin").toStdString(), big);
    };

    // The number of the first read of big.bin, in a traced run without the pause.
    int number = 0;
    if (!heldAfter.isEmpty()) {
        QTemporaryDir tracing;
        makeFolder(tracing.path());
        const testsupport::Run traced = runProgram(tracing.path(), arguments, "trace,fail:copy:1:EXDEV");
        for (const testsupport::Operation& op : testsupport::operationsOf(traced))
            if (number == 0 && op.kind == heldAfter && op.file == "big.bin") number = op.number;
        QVERIFY(number > 0);
    }

    QTemporaryDir work;
    makeFolder(work.path());
    const auto before = testsupport::snapshot(work.path());
    const QString marker = work.path() + "/paused";
    QProcess program;
    testsupport::startProgram(program, work.path(), arguments, heldAfter.isEmpty() ? rules.arg(marker) : rules.arg(marker).arg(number));
    QVERIFY(testsupport::waitForFile(marker));
    {
        QFile file(work.path() + "/big.bin");
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (newSize > file.size()) {
            file.seek(file.size());
            file.write(QByteArray(int(newSize - file.size()), 'G'));
        } else {
            QVERIFY(file.resize(newSize));
        }
    }
    QFile::remove(marker);
    const testsupport::Run run = testsupport::finishProgram(program);

    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.boxes, (QStringList{kSave + "実体ファイルが読み込めません。", kStagedCreate}));
    const auto after = testsupport::snapshot(work.path());
    for (const QString& name : {QStringLiteral("a.tbl"), QStringLiteral("a.pp")})
        QVERIFY2(after.count(name) && after.at(name) == before.at(name), qPrintable(name));
    QVERIFY(testsupport::saveTempFiles(work.path()).isEmpty());
    QVERIFY(testsupport::stagedFiles(work.path()).isEmpty());
}

QTEST_MAIN(FaultsTest)
#include "tst_faults.moc"
