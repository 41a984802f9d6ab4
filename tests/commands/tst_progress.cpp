// Progress of long commands: the dialog's delay (working time only), its Cancel, and
// what a cancelled save and a cancelled add leave behind in the real main window.

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "app/CommandProgress.h"
#include "platform/locked_file.h"
#include "support/ArchiveBuilder.h"
#include "support/WindowFixture.h"

using testsupport::Member;
using testsupport::WindowFixture;

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

QProgressDialog* progressOf(QWidget& parent) { return parent.findChild<QProgressDialog*>(); }

// Presses Cancel of the command's progress dialog (shown or not yet shown) the first
// time the event loop runs while `when` holds.
class CancelWhen {
public:
    CancelWhen(QWidget& parent, std::function<bool()> when) : parent_(parent), when_(std::move(when)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QProgressDialog* progress = progressOf(parent_);
            if (pressed_ || !progress || !when_()) return;
            progress->findChild<QPushButton*>()->click();
            pressed_ = true;
        });
        timer_.start();
    }
    bool pressed() const { return pressed_; }

private:
    QWidget& parent_;
    std::function<bool()> when_;
    QTimer timer_;
    bool pressed_ = false;
};

// The open archive as the window holds it: every record and its staged file.
using Record = std::tuple<std::string, std::uint32_t, std::uint32_t, std::string>;
std::vector<Record> records(const MainWindow& form) {
    std::vector<Record> result;
    for (int i = 0; i < int(form.editor().document().table()->entryCount()); ++i)
        result.emplace_back(form.editor().document().table()->name(i), form.editor().document().table()->packOffset(i), form.editor().document().table()->storedLength(i),
                            form.editor().document().table()->stagedPath(i));
    return result;
}

// Every file of a folder with its bytes.
std::vector<std::pair<std::string, std::string>> files(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> result;
    for (const std::string& name : entries(folder))
        if (platform::fileExists(folder + "/" + name)) result.emplace_back(name, testsupport::readFile(folder + "/" + name));
    return result;
}

}  // namespace

class TestProgress : public QObject {
    Q_OBJECT

private slots:
    void appearsOnceTheWorkHasTakenItsDelay();
    void timeSpentWaitingForTheUserDoesNotCount();
    void cancelEndsTheSteps();
    void escapeIsTakenWhileTheBarStandsStillAndBytesBeyondAnIntFit();
    void escapeFromTheWindowSystemIsTakenWithinOneMember();
    void cancelledSaveLeavesThePairAndTheArchiveAsTheyWere_data();
    void cancelledSaveLeavesThePairAndTheArchiveAsTheyWere();
    void cancelledAddKeepsTheFilesStagedSoFar();
};

void TestProgress::appearsOnceTheWorkHasTakenItsDelay() {
    QWidget parent;
    parent.show();
    QElapsedTimer since;
    since.start();  // started first: never behind the command's own clock
    CommandProgress progress(&parent, QStringLiteral("Work"), 1000, 300, QStringLiteral("Cancel"));
    QVERIFY(progressOf(parent));
    bool appeared = false;
    for (int done = 0; done < 1000 && !appeared; ++done) {
        QVERIFY(progress.step(done));
        appeared = progressOf(parent)->isVisible();
        if (appeared) QVERIFY2(since.elapsed() >= 300, qPrintable(QString::number(since.elapsed())));
        else QVERIFY2(since.elapsed() < 600, "still hidden well after the delay");
        QThread::msleep(10);
    }
    QVERIFY(appeared);
    QCOMPARE(progress.questionParent(), static_cast<QWidget*>(progressOf(parent)));
    QCOMPARE(progressOf(parent)->windowTitle(), QStringLiteral("Work"));
    QVERIFY(progressOf(parent)->findChild<QPushButton*>());
}

void TestProgress::timeSpentWaitingForTheUserDoesNotCount() {
    QWidget parent;
    parent.show();
    CommandProgress progress(&parent, QStringLiteral("Work"), 10, 300, QStringLiteral("Cancel"));
    QVERIFY(progress.step(0));
    {
        const CommandProgress::Pause waiting(&progress);
        QThread::msleep(450);
        QVERIFY(progress.step(1));
        QVERIFY(!progressOf(parent)->isVisible());
    }
    QVERIFY(progress.step(2));
    QVERIFY(!progressOf(parent)->isVisible());
    QCOMPARE(progress.questionParent(), &parent);
    QThread::msleep(350);
    QVERIFY(progress.step(3));
    QVERIFY(progressOf(parent)->isVisible());
}

void TestProgress::cancelEndsTheSteps() {
    QWidget parent;
    parent.show();
    CommandProgress progress(&parent, QStringLiteral("Work"), 10, 0, QStringLiteral("Cancel"));
    QVERIFY(progress.step(0));
    QVERIFY(progressOf(parent)->isVisible());
    QTest::mouseClick(progressOf(parent)->findChild<QPushButton*>(), Qt::LeftButton);
    QVERIFY(progress.cancelled());
    QVERIFY(!progress.step(1));
}

// One large member copied: the steps come with bytes that hardly move the bar (or not
// at all), and the user's Escape must still be taken while the dialog shows.
void TestProgress::escapeIsTakenWhileTheBarStandsStillAndBytesBeyondAnIntFit() {
    QWidget parent;
    parent.show();
    const std::uint64_t total = std::uint64_t(6) << 30;
    CommandProgress progress(&parent, QStringLiteral("Work"), total, 0, QStringLiteral("Cancel"));
    QVERIFY(progress.step(total / 2));
    QProgressDialog* dialog = progressOf(parent);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->maximum(), 10000);
    QCOMPARE(dialog->value(), 5000);
    QTest::qWait(40);
    QVERIFY(progress.step(total / 2 + 1));
    QCOMPARE(dialog->value(), 5000);
    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    QVERIFY(!progress.step(total / 2 + 2));
}

// On an X server: Escape typed by the user (through the X server's test extension)
// while one member's copy steps with the same value again and again. The window
// system's input is what the steps must let through to the shown dialog.
void TestProgress::escapeFromTheWindowSystemIsTakenWithinOneMember() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X server (run under Xvfb)");
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) QSKIP("needs xdotool");
    QWidget parent;
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    CommandProgress progress(&parent, QStringLiteral("Work"), 1000, 0, QStringLiteral("Cancel"));
    QVERIFY(progress.step(0));
    QProgressDialog* dialog = progressOf(parent);
    QVERIFY(dialog->isVisible());
    dialog->activateWindow();
    QTRY_VERIFY(dialog->isActiveWindow());
    QProcess key;
    key.start(xdotool, {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY(key.waitForFinished(5000));
    QElapsedTimer since;
    since.start();
    bool goesOn = true;
    // The step of a member whose copy goes on: the bar stands still.
    while (goesOn && since.elapsed() < 3000) {
        goesOn = progress.step(0);
        QThread::msleep(5);
    }
    QVERIFY2(!goesOn, "Escape was not taken while the steps went on");
}

void TestProgress::cancelledSaveLeavesThePairAndTheArchiveAsTheyWere_data() {
    QTest::addColumn<bool>("saveAs");
    QTest::newRow("save") << false;
    QTest::newRow("save as") << true;
}

// A save is cancelled while it copies members into the new pack: no box, the archive
// still modified with every record and staged file as before, the pair on disk
// untouched, no temporary file left.
void TestProgress::cancelledSaveLeavesThePairAndTheArchiveAsTheyWere() {
    QFETCH(bool, saveAs);
    WindowFixture window;
    MainWindow& form = *window.form;
    const MainWindowControls& ui = form.controls();
    const std::string table = window.path("arc.tbl");
    std::vector<Member> members;
    for (int i = 0; i < 40; ++i) members.push_back({"m" + std::to_string(100 + i) + ".bin", std::string(5000, char('a' + i % 26))});
    testsupport::writeArchive(table, members, "LEAD");
    window.seam.openAnswers.push_back({q(table)});
    QTest::mouseClick(ui.openButton, Qt::LeftButton);
    testsupport::writeFile(window.path("new.bin"), "a new member");
    window.seam.openAnswers.push_back({q(window.path("new.bin"))});
    QTest::mouseClick(ui.addButton, Qt::LeftButton);
    QVERIFY(form.editor().document().isModified());

    const auto recordsBefore = records(form);
    const auto folderBefore = files(window.folder().toStdString());
    const auto stagedBefore = files(form.editor().settings().programFolder + "Temp");
    QCOMPARE(stagedBefore.size(), std::size_t(1));

    // Cancel once a few members are in the new pack.
    CancelWhen cancel(form, [&] { return platform::fileSize(window.path(saveAs ? "other.$p$" : "arc.$p$")) > 0; });
    if (saveAs) {
        window.seam.saveAnswers.push_back(q(window.path("other.tbl")));
        QTest::mouseClick(ui.saveAsButton, Qt::LeftButton);
    } else {
        QTest::mouseClick(ui.saveButton, Qt::LeftButton);
    }

    QVERIFY(cancel.pressed());
    QVERIFY2(window.seam.boxes.empty(), qPrintable(window.seam.texts().join("; ")));
    QVERIFY(form.editor().document().isModified());
    QVERIFY(ui.saveButton->isEnabled());
    QCOMPARE(records(form), recordsBefore);
    QCOMPARE(files(form.editor().settings().programFolder + "Temp"), stagedBefore);
    QCOMPARE(files(window.folder().toStdString()), folderBefore);  // no pair, no $p$ or $t$
    QCOMPARE(form.editor().document().sourcePath(), table);
    // A cancelled Save as leaves the archive under its own name.
    QCOMPARE(form.editor().document().path(), table);
    QVERIFY(!progressOf(form) || !progressOf(form)->isVisible());
    QVERIFY(!form.editor().busy());

    // Nothing is lost: saving again writes everything.
    QTest::mouseClick(ui.saveButton, Qt::LeftButton);
    QVERIFY(!form.editor().document().isModified());
    const std::string saved = table;
    const std::vector<Member> onDisk = testsupport::readArchive(saved);
    QCOMPARE(onDisk.size(), members.size() + 1);
    QCOMPARE(onDisk.front().name, std::string("m100.bin"));
    QCOMPARE(onDisk.front().bytes, members.front().bytes);
    QCOMPARE(onDisk.back().name, std::string("new.bin"));
    QCOMPARE(onDisk.back().bytes, std::string("a new member"));
}

// An add cancelled in the middle keeps what was staged before Cancel, finished as an
// add that stopped on a failure: those members listed and selected, the archive
// modified, their staged files in place; no box.
void TestProgress::cancelledAddKeepsTheFilesStagedSoFar() {
    constexpr int kFiles = 2000;
    WindowFixture window;
    MainWindow& form = *window.form;
    const MainWindowControls& ui = form.controls();
    QTest::mouseClick(ui.newButton, Qt::LeftButton);
    QDir().mkpath(window.folder() + "/src");
    QStringList chosen;
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QString::asprintf("src/f%05d.bin", i);
        testsupport::writeFile(window.path(name), std::to_string(i));
        chosen << q(window.path(name));
    }
    window.seam.openAnswers.push_back(chosen);
    CancelWhen cancel(form, [&] { return form.editor().document().table() && form.editor().document().table()->entryCount() >= 2; });
    QTest::mouseClick(ui.addButton, Qt::LeftButton);

    QVERIFY(cancel.pressed());
    QVERIFY2(window.seam.boxes.empty(), qPrintable(window.seam.texts().join("; ")));
    const int staged = int(form.editor().document().table()->entryCount());
    QVERIFY2(staged >= 2 && staged < kFiles, qPrintable(QString::number(staged)));
    // The first files of the choice, in order, and nothing after them.
    for (int i = 0; i < staged; ++i) {
        const int record = form.editor().document().table()->findByName(QString::asprintf("f%05d.bin", i).toStdString());
        QVERIFY(record >= 0);
        QCOMPARE(testsupport::readFile(form.editor().document().table()->stagedPath(record)), std::to_string(i));
    }
    QCOMPARE(int(entries(form.editor().settings().programFolder + "Temp").size()), staged);
    QCOMPARE(ui.memberList->count(), staged + 1);
    QCOMPARE(ui.memberList->selectedCount(), staged);
    QVERIFY(form.editor().document().isModified());
    QVERIFY(ui.saveButton->isEnabled());
    QVERIFY(!form.editor().busy());
}

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
