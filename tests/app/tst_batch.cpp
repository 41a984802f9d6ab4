// The command line, run as the real program without a display, and the window's
// final state for runs that leave an archive open.

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/MemberListView.h"
#include "archive/program_folder_claim.h"
#include "archive/failure.h"
#include "platform/cp932.h"
#include "support/ArchiveBuilder.h"
#include "support/WindowFixture.h"
#include "support/ProgramRun.h"
#include "editor/texts.h"

using testsupport::Member;
using testsupport::WindowFixture;

namespace {

// The folder every case starts from: a.tbl {k.bmp, x.bmp}, c.tbl {c.bmp}, the files
// x.bmp and y.bmp, the folder dir with 01!tex.bmp in it.
void makeWorkFolder(const QString& folder) {
    const std::string base = folder.toStdString() + "/";
    testsupport::writeArchive(base + "a.tbl", {{"k.bmp", "keep"}, {"x.bmp", "old-x"}});
    testsupport::writeArchive(base + "c.tbl", {{"c.bmp", "ccc"}});
    testsupport::writeFile(base + "x.bmp", "new-x");
    testsupport::writeFile(base + "y.bmp", "yyy");
    QDir().mkpath(folder + "/dir");
    testsupport::writeFile(base + "dir/01!tex.bmp", "tex");
}

// "name:bytes,name:bytes" of an archive's members in table order.
QString describe(const std::string& tablePath) {
    QStringList parts;
    for (const Member& m : testsupport::readArchive(tablePath))
        parts << QString::fromStdString(m.name + ":" + m.bytes);
    return parts.join(',');
}

struct Run {
    int exitCode = -1;
    QString errors;
};

Run runProgram(const QString& folder, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("MORAPACK_HOME", folder + "/home");
    env.insert("WINEPREFIX", folder + "/no-wine");
    env.remove("DISPLAY");
    // As a script or a service runs it: without a session's runtime folder.
    env.remove("XDG_RUNTIME_DIR");
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("MORAPACK_BUILD_DIR") + "/morapack", arguments);
    Run run;
    if (!process.waitForFinished(60000)) return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

}  // namespace

class BatchTest : public QObject {
    Q_OBJECT

private slots:
    void programWorksTheCommandLineThrough_data();
    void programWorksTheCommandLineThrough();
    void failureGivesExitStatusOne();
    void windowKeepsTheOpenArchiveWithTouchedNamesSelected();
    void windowShowsUntitledArchiveAndTakesUpperCaseTableNames();
    void outputNameAloneLeavesTheWindowEmpty();
    void tableThatFailedToLoadIsNeverSavedOver_data();
    void tableThatFailedToLoadIsNeverSavedOver();
    void upperCaseTableBesideAnotherArchive_data();
    void upperCaseTableBesideAnotherArchive();
    void stagedFilesNeverOutliveTheRun_data();
    void stagedFilesNeverOutliveTheRun();
    void windowAndToolWriteTheSamePairs();
    void skippedArgumentsAreNamedWithoutADisplay();
};

// A run without a display names each argument it skipped on standard error: a file to
// add that is not there (or a folder), a member to delete that the archive lacks.
void BatchTest::skippedArgumentsAreNamedWithoutADisplay() {
    QTemporaryDir folder;
    makeWorkFolder(folder.path());
    const Run run = runProgram(folder.path(), {"nosuch.bmp", "x.bmp", "out.tbl", "a.tbl", "/d", "gone.bmp", "a.tbl"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(QStringLiteral("ファイルの追加 - MoraPack: nosuch.bmp ファイルが見つかりません。")),
             qPrintable(run.errors));
    QVERIFY2(run.errors.contains(QStringLiteral("メンバーの削除 - MoraPack: gone.bmp このメンバーはありません。")),
             qPrintable(run.errors));
    QCOMPARE(describe((folder.path() + "/out.tbl").toStdString()), QStringLiteral("x.bmp:new-x"));
}

void BatchTest::programWorksTheCommandLineThrough_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");  // "table=members" for each table checked; "-" = must not exist
    QTest::addColumn<int>("exitCode");
    QTest::newRow("open, add, save as")
        << QStringList{"a.tbl", "x.bmp", "b.tbl"} << QStringList{"b.tbl=k.bmp:keep,x.bmp:new-x", "a.tbl=k.bmp:keep,x.bmp:old-x"} << 0;
    QTest::newRow("new archive named by a .pp")
        << QStringList{"x.bmp", "y.bmp", "out.pp"} << QStringList{"out.tbl=x.bmp:new-x,y.bmp:yyy"} << 0;
    QTest::newRow("output name first")
        << QStringList{"out.tbl", "x.bmp"} << QStringList{"out.tbl=x.bmp:new-x"} << 0;
    QTest::newRow("new archive written over an existing one")
        << QStringList{"x.bmp", "a.tbl"} << QStringList{"a.tbl=x.bmp:new-x"} << 0;
    QTest::newRow("open, save under the output name")
        << QStringList{"out.tbl", "a.tbl"} << QStringList{"out.tbl=k.bmp:keep,x.bmp:old-x"} << 0;
    QTest::newRow("delete and write back")
        << QStringList{"a.tbl", "/d", "x.bmp", "a.tbl"} << QStringList{"a.tbl=k.bmp:keep"} << 0;
    QTest::newRow("upper-case switch")
        << QStringList{"a.tbl", "/D", "x.bmp", "/A", "y.bmp", "a.tbl"} << QStringList{"a.tbl=k.bmp:keep,y.bmp:yyy"} << 0;
    // An argument that names no file (or no member) is skipped; without a display the
    // run says so and ends with status 1, the rest done all the same.
    QTest::newRow("/delete is no switch")
        << QStringList{"/delete", "y.bmp", "out.tbl"} << QStringList{"out.tbl=y.bmp:yyy"} << 1;
    QTest::newRow("name after the exclamation mark")
        << QStringList{"dir/01!tex.bmp", "out.tbl"} << QStringList{"out.tbl=tex.bmp:tex"} << 0;
    QTest::newRow("delete argument with a folder matches no member")
        << QStringList{"a.tbl", "/d", "dir/x.bmp", "a.tbl"} << QStringList{"a.tbl=k.bmp:keep,x.bmp:old-x"} << 1;
    QTest::newRow("folder in add mode skipped")
        << QStringList{"dir", "y.bmp", "out.tbl"} << QStringList{"out.tbl=y.bmp:yyy"} << 1;
    QTest::newRow("upper-case archive names")
        << QStringList{"A.TBL", "y.bmp", "OUT.PP"} << QStringList{"OUT.tbl=k.bmp:keep,x.bmp:old-x,y.bmp:yyy"} << 0;
    QTest::newRow("output name alone")
        << QStringList{"out.tbl"} << QStringList{"out.tbl=-"} << 0;
    QTest::newRow("two archives in one run")
        << QStringList{"a.tbl", "x.bmp", "b.tbl", "c.tbl", "y.bmp", "d.tbl"}
        << QStringList{"b.tbl=k.bmp:keep,x.bmp:new-x", "d.tbl=c.bmp:ccc,y.bmp:yyy"} << 0;
    QTest::newRow("deleting the last member saves nothing")
        << QStringList{"c.tbl", "/d", "c.bmp", "c.tbl"} << QStringList{"c.tbl=c.bmp:ccc"} << 0;
    // The exit status tells whether everything the command line did was saved: a
    // save followed by a new archive that is left unsaved is a failure of the run.
    QTest::newRow("saved, then a new archive left unsaved")
        << QStringList{"a.tbl", "b.tbl", "y.bmp"}
        << QStringList{"b.tbl=k.bmp:keep,x.bmp:old-x", "a.tbl=k.bmp:keep,x.bmp:old-x"} << 1;
    // Names that differ only in letter case: the table the archive was loaded from is
    // saved where it was found; another table (another archive on Linux) is never
    // written over, the name given is written exactly.
    QTest::newRow("own table in another letter case")
        << QStringList{"a.tbl", "y.bmp", "A.TBL"} << QStringList{"a.tbl=k.bmp:keep,x.bmp:old-x,y.bmp:yyy", "A.tbl=-"} << 0;
    QTest::newRow("another archive's table in another letter case")
        << QStringList{"a.tbl", "C.TBL"} << QStringList{"C.tbl=k.bmp:keep,x.bmp:old-x", "c.tbl=c.bmp:ccc"} << 0;
    QTest::newRow("saved as another name, nothing after")
        << QStringList{"a.tbl", "b.tbl"} << QStringList{"b.tbl=k.bmp:keep,x.bmp:old-x", "a.tbl=k.bmp:keep,x.bmp:old-x"} << 0;
}

void BatchTest::programWorksTheCommandLineThrough() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    QFETCH(int, exitCode);
    QTemporaryDir folder;
    makeWorkFolder(folder.path());
    const Run run = runProgram(folder.path(), arguments);
    QCOMPARE(run.exitCode, exitCode);
    for (const QString& check : expected) {
        const QString table = check.section('=', 0, 0);
        const QString members = check.section('=', 1);
        const std::string path = (folder.path() + "/" + table).toStdString();
        if (members == "-") {
            QVERIFY2(!QFile::exists(QString::fromStdString(path)), qPrintable(table));
            continue;
        }
        QCOMPARE(describe(path), members);
    }
    // Nothing is left in the staging folder, and no temporary pair beside the archives.
    QCOMPARE(QDir(folder.path() + "/home/Temp").entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(folder.path()).entryList({"*.$p$", "*.$t$"}, QDir::Files), QStringList());
}

void BatchTest::failureGivesExitStatusOne() {
    QTemporaryDir folder;
    makeWorkFolder(folder.path());
    // A table that cannot be read: its error goes to standard error.
    testsupport::writeFile((folder.path() + "/bad.tbl").toStdString(), "xy");
    Run run = runProgram(folder.path(), {"bad.tbl", "y.bmp", "out.tbl"});
    QCOMPARE(run.exitCode, 1);
    // Standard error holds the program's own messages and nothing else.
    QCOMPARE(run.errors, QString::fromUtf8("ファイルを開く - MoraPack: テーブルファイルが読み込めません。\n"));
    // The table that failed is dropped: y.bmp went into a new archive, saved as out.tbl.
    QCOMPARE(describe((folder.path() + "/out.tbl").toStdString()), QStringLiteral("y.bmp:yyy"));

    // Changes left unsaved at the end: reported, staged files removed, status 1.
    run = runProgram(folder.path(), {"a.tbl", "y.bmp"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains("a.tbl は保存されていません。"), qPrintable(run.errors));
    QCOMPARE(QDir(folder.path() + "/home/Temp").entryList(QDir::Files), QStringList());
    QCOMPARE(describe((folder.path() + "/a.tbl").toStdString()), QStringLiteral("k.bmp:keep,x.bmp:old-x"));

    // Without changes there is nothing to report.
    run = runProgram(folder.path(), {"a.tbl"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.errors, QString());
}

void BatchTest::windowKeepsTheOpenArchiveWithTouchedNamesSelected() {
    QTemporaryDir folder;
    makeWorkFolder(folder.path());
    const QString base = folder.path() + "/";
    // x.bmp replaces a member: with the question turned off in the settings the add
    // policy (replace) decides.
    WindowFixture w({base + "a.tbl", base + "x.bmp", base + "dir/01!tex.bmp", base + "y.bmp", "/d", "y.bmp"}, true,
                    [](WindowFixture& fx) { testsupport::writeFile(fx.iniPath(), "[\x90\xdd\x92\xe8]\r\n\x92\xc7\x89\xc1\x8e\x9e\x8a\x6d\x94\x46=0\r\n"); });
    MainWindow& f = *w.form;
    const MainWindowControls& ui = f.controls();
    QVERIFY(f.editor().document().table());
    QVERIFY(f.editor().document().isModified());
    QCOMPARE(f.windowTitle(), QStringLiteral("a.tbl - MoraPack v.1.04"));
    QCOMPARE(f.editor().document().path(), (base + "a.tbl").toStdString());
    QStringList selected;
    for (const QModelIndex& index : ui.memberList->selectionModel()->selectedIndexes()) selected << index.data().toString();
    selected.sort();
    QCOMPARE(selected, (QStringList{"tex.bmp", "x.bmp"}));
    QCOMPARE(ui.selectionStatus->text(), QStringLiteral("2 files selected        "));
    QCOMPARE(ui.memberStatus->text(), QStringLiteral("3 total files     "));
    QCOMPARE(ui.memberList->indexAt(QPoint(0, 0)).row(), 0);
    QVERIFY(ui.saveButton->isEnabled() && ui.renameButton->isEnabled() && ui.deleteButton->isEnabled() && ui.addButton->isEnabled());
    QVERIFY(ui.memberList->updatesEnabled());
    QVERIFY(w.seam.boxes.empty());
}

void BatchTest::windowShowsUntitledArchiveAndTakesUpperCaseTableNames() {
    QTemporaryDir folder;
    makeWorkFolder(folder.path());
    const QString base = folder.path() + "/";
    {
        WindowFixture w({base + "y.bmp"});
        QCOMPARE(w.form->windowTitle(), QStringLiteral("無題 - MoraPack v.1.04"));
        QVERIFY(w.form->editor().document().isModified());
        QCOMPARE(w.form->controls().memberList->selectedCount(), 1);
    }
    {
        WindowFixture w({base + "A.TBL"});
        QCOMPARE(w.form->windowTitle(), QStringLiteral("a.tbl - MoraPack v.1.04"));
        QVERIFY(!w.form->editor().document().isModified());
        // At the end of a command line Save follows the member count, not the changes.
        QVERIFY(w.form->controls().saveButton->isEnabled());
        QVERIFY(w.form->controls().saveAsButton->isEnabled());
    }
    {
        // Deleting the only member leaves an archive without members, not modified.
        WindowFixture w({base + "c.tbl", "/d", "c.bmp"});
        QVERIFY(w.form->editor().document().table());
        QVERIFY(!w.form->editor().document().isModified());
        QVERIFY(!w.form->controls().saveButton->isEnabled());
        QCOMPARE(w.form->controls().memberList->count(), 1);
    }
}

void BatchTest::outputNameAloneLeavesTheWindowEmpty() {
    QTemporaryDir folder;
    WindowFixture w({folder.path() + "/out.tbl"});
    QVERIFY(!w.form->editor().document().table());
    QCOMPARE(w.form->windowTitle(), QStringLiteral("MoraPack v.1.04 (eng) "));
    QCOMPARE(w.form->controls().memberList->count(), 0);
    QVERIFY(!w.form->controls().memberList->isEnabled());
    QVERIFY(!w.form->controls().closeButton->isEnabled());
}

// The settings' mask codes are not the ones a.tbl was written with, so a.tbl does not
// load; x.bmp then goes into a new archive. Saving that over a.tbl would replace the
// user's archive with one that holds only x.bmp: the save is refused, whatever spelling
// of the table the later argument uses, and the pair stays byte for byte as it was.
void BatchTest::tableThatFailedToLoadIsNeverSavedOver_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("same name") << QStringList{"a.tbl", "x.bmp", "a.tbl"};
    QTest::newRow("through the pack's name") << QStringList{"a.pp", "x.bmp", "a.tbl"};
    QTest::newRow("another spelling of the path") << QStringList{"a.tbl", "x.bmp", "./a.tbl"};
    QTest::newRow("another letter case") << QStringList{"a.tbl", "x.bmp", "A.TBL"};
}

void BatchTest::tableThatFailedToLoadIsNeverSavedOver() {
    QFETCH(QStringList, arguments);
    QTemporaryDir folder;
    makeWorkFolder(folder.path());
    QDir().mkpath(folder.path() + "/home");
    testsupport::writeFile((folder.path() + "/home/morapack.ini").toStdString(),
                           platform::utf8ToCp932("[マスク]\r\nコード１=305419896\r\nコード２=2596069104\r\n").value());
    const auto before = testsupport::snapshot(folder.path());

    const testsupport::Run run = testsupport::runProgram(folder.path(), arguments);
    QCOMPARE(run.exitCode, 1);
    const QString save = QStringLiteral("ファイルの保存 - MoraPack: ");
    QCOMPARE(run.boxes,
             (QStringList{QStringLiteral("ファイルを開く - MoraPack: テーブルファイルが読み込めません。"),
                          save + QString::fromStdString(editor::Texts().failureText(archive::ErrorCode::TableNotLoaded)),
                          save + QStringLiteral("無題 は保存されていません。")}));
    const auto after = testsupport::snapshot(folder.path());
    for (const QString& name : {QStringLiteral("a.tbl"), QStringLiteral("a.pp")})
        QVERIFY2(after.count(name) && after.at(name) == before.at(name), qPrintable(name));
    QCOMPARE(testsupport::saveTempFiles(folder.path()), QStringList());
    QCOMPARE(testsupport::stagedFiles(folder.path()), QStringList());
}

// A.TBL (copied from Windows) beside a.tbl, another archive: the command line's
// A.TBL is the table A.TBL, never the other archive's a.tbl, also when the .tbl
// spelling of the argument (A.tbl) matches neither exactly.
void BatchTest::upperCaseTableBesideAnotherArchive_data() {
    QTest::addColumn<bool>("upperLoads");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("upperAfter");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("delete and write back") << true << QStringList{"A.TBL", "/d", "u.bmp", "A.TBL"}
                                           << QStringLiteral("v.bmp:vvv") << 0;
    QTest::newRow("add and write back") << true << QStringList{"A.TBL", "y.bmp", "A.TBL"}
                                        << QStringLiteral("u.bmp:upper,v.bmp:vvv,y.bmp:yyy") << 0;
    QTest::newRow("failed to load, not saved over") << false << QStringList{"A.TBL", "y.bmp", "A.TBL"} << QString()
                                                    << 1;
}

void BatchTest::upperCaseTableBesideAnotherArchive() {
    QFETCH(bool, upperLoads);
    QFETCH(QStringList, arguments);
    QFETCH(QString, upperAfter);
    QFETCH(int, exitCode);
    QTemporaryDir folder;
    makeWorkFolder(folder.path());
    const std::string upper = (folder.path() + "/A.TBL").toStdString();
    if (upperLoads)
        testsupport::writeArchive(upper, {{"u.bmp", "upper"}, {"v.bmp", "vvv"}});
    else
        testsupport::writeFile(upper, "xy");
    const auto before = testsupport::snapshot(folder.path());

    const testsupport::Run run = testsupport::runProgram(folder.path(), arguments);
    QCOMPARE(run.exitCode, exitCode);
    const auto after = testsupport::snapshot(folder.path());
    for (const QString& name : {QStringLiteral("a.tbl"), QStringLiteral("a.pp")})
        QVERIFY2(after.count(name) && after.at(name) == before.at(name), qPrintable(name));
    QVERIFY(!QFile::exists(folder.path() + "/A.tbl"));
    if (upperLoads) QCOMPARE(describe(upper), upperAfter);
    else QCOMPARE(after.at("A.TBL"), before.at("A.TBL"));
    QCOMPARE(testsupport::saveTempFiles(folder.path()), QStringList());
    QCOMPARE(testsupport::stagedFiles(folder.path()), QStringList());
}

// Staged files belong to the run that made them: whatever way the run ends, its own
// are gone, and a staged file of another program in the shared staging folder stays.
void BatchTest::stagedFilesNeverOutliveTheRun_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("changes left unsaved") << QStringList{"a.tbl", "y.bmp"} << 1;
    QTest::newRow("a member replaced twice, unsaved") << QStringList{"a.tbl", "x.bmp", "dir/01!tex.bmp", "x.bmp"} << 1;
    QTest::newRow("added, then deleted again") << QStringList{"a.tbl", "y.bmp", "/d", "y.bmp"} << 1;
    QTest::newRow("saved, then a new archive unsaved") << QStringList{"a.tbl", "x.bmp", "b.tbl", "y.bmp"} << 1;
    QTest::newRow("an untitled archive, unsaved") << QStringList{"y.bmp", "x.bmp"} << 1;
    QTest::newRow("saved") << QStringList{"a.tbl", "y.bmp", "a.tbl"} << 0;
}

void BatchTest::stagedFilesNeverOutliveTheRun() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QTemporaryDir folder;
    makeWorkFolder(folder.path());
    QDir().mkpath(folder.path() + "/home/Temp");
    // Another copy is running there (it holds its claim on the program folder): its
    // staged file is not this run's to delete.
    const platform::FolderLock running = archive::claimProgramFolder((folder.path() + "/home/").toStdString());
    QVERIFY(running.isHeld());
    const std::string foreign = (folder.path() + "/home/Temp/Te00000.$$$").toStdString();
    testsupport::writeFile(foreign, "another program's member");

    const testsupport::Run run = testsupport::runProgram(folder.path(), arguments);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(testsupport::stagedFiles(folder.path()), QStringList{"Te00000.$$$"});
    QCOMPARE(testsupport::readFile(foreign), std::string("another program's member"));
}

// One script of edits, once through the window's command line and once through
// morapack-tool, each on its own copy of the archive: both front-ends edit through the
// same core, so after every step the pairs are the same to the byte. The pack starts
// with a leading span, which the deletion of the first member must keep (and must not
// widen by the deleted bytes); an added member, staged at offset 0, drops it.
void BatchTest::windowAndToolWriteTheSamePairs() {
    QTemporaryDir folder;
    const QString window = folder.path() + "/window";
    const QString tool = folder.path() + "/tool";
    for (const QString& copy : {window, tool}) {
        QDir().mkpath(copy);
        const std::string base = copy.toStdString() + "/";
        testsupport::writeArchive(base + "a.tbl", {{"first.bmp", "FIRST"}, {"k.bmp", "keep"}, {"x.bmp", "old-x"}},
                                  "LEAD0123456789AB");
        testsupport::writeFile(base + "new.bmp", "new file");
        testsupport::writeFile(base + "x.bmp", "replacement x");
    }
    struct Step {
        const char* label;
        QStringList windowArguments;  // empty: the tool's arguments on both copies
        QStringList toolArguments;
        QString members;              // a.tbl afterwards
        std::string pack;             // a.pp afterwards
    };
    const std::vector<Step> steps = {
        {"delete the first member", {"a.tbl", "/d", "first.bmp", "a.tbl"}, {"delete", "a.tbl", "first.bmp"},
         "k.bmp:keep,x.bmp:old-x", "LEAD0123456789ABkeepold-x"},
        {"add a new file", {"a.tbl", "new.bmp", "a.tbl"}, {"add", "a.tbl", "new.bmp"},
         "k.bmp:keep,new.bmp:new file,x.bmp:old-x", "keepnew fileold-x"},
        {"replace a member", {"a.tbl", "x.bmp", "a.tbl"}, {"add", "a.tbl", "x.bmp"},
         "k.bmp:keep,new.bmp:new file,x.bmp:replacement x", "keepnew filereplacement x"},
        {"rename a member", {}, {"rename", "a.tbl", "k.bmp", "kk.bmp"},
         "kk.bmp:keep,new.bmp:new file,x.bmp:replacement x", "keepnew filereplacement x"},
    };
    for (const Step& step : steps) {
        const QString label = QString::fromUtf8(step.label);
        if (step.windowArguments.isEmpty()) {
            const testsupport::Run byTool = testsupport::runTool(window, step.toolArguments);
            QVERIFY2(byTool.exitCode == 0, qPrintable(label + ": " + byTool.errors));
        } else {
            const testsupport::Run byWindow = testsupport::runProgram(window, step.windowArguments);
            QVERIFY2(byWindow.exitCode == 0, qPrintable(label + ": " + byWindow.errors));
        }
        const testsupport::Run byTool = testsupport::runTool(tool, step.toolArguments);
        QVERIFY2(byTool.exitCode == 0, qPrintable(label + ": " + byTool.errors));

        QVERIFY2(describe((window + "/a.tbl").toStdString()) == step.members,
                 qPrintable(label + ": " + describe((window + "/a.tbl").toStdString())));
        QVERIFY2(testsupport::readFile((window + "/a.pp").toStdString()) == step.pack, qPrintable(label));
        for (const QString& name : {QStringLiteral("a.tbl"), QStringLiteral("a.pp")}) {
            const std::string fromWindow = testsupport::readFile((window + "/" + name).toStdString());
            const std::string fromTool = testsupport::readFile((tool + "/" + name).toStdString());
            QVERIFY2(fromWindow == fromTool, qPrintable(label + ": " + name + " differs"));
        }
        QCOMPARE(QDir(window).entryList(QDir::Files), QDir(tool).entryList(QDir::Files));
    }
}

QTEST_MAIN(BatchTest)
#include "tst_batch.moc"
