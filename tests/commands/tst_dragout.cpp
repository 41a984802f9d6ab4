// Dragging members out of the main window's list: the files a drag carries (written
// as Extract writes them, into a private folder), what becomes of that folder, the
// list's drag gesture, and, on a real display, a drag through Qt's drag machinery
// onto a folder window and one dropped back on the list.

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/commands/DragOut.h"
#include "platform/cp932.h"
#include "support/ArchiveBuilder.h"
#include "support/WindowFixture.h"

using testsupport::Member;
using testsupport::WindowFixture;

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

const std::vector<Member> kMembers = {
    {"alpha.bmp", std::string(5000, 'a')},
    {"beta.wav", "beta bytes"},
    {"dir\\evil.txt", "evil"},  // a name that must not make a path
    {"gamma.x", "gamma"},
};

std::string openArchive(WindowFixture& window) {
    const std::string path = window.path(QStringLiteral("arc.tbl"));
    testsupport::writeArchive(path, kMembers);
    window.seam.openAnswers.push_back({q(path)});
    QTest::mouseClick(window.form->controls().Open1, Qt::LeftButton);
    return path;
}

void ctrlClick(TMainForm& form, const std::string& name) {
    const MainWindowControls& ui = form.controls();
    const int row = form.indexOfLine(name);
    QTest::mouseClick(ui.ListBox1->viewport(), Qt::LeftButton,
                      Qt::ControlModifier, ui.ListBox1->visualItemRect(ui.ListBox1->item(row)).center());
}

QPoint lineCentre(TMainForm& form, const std::string& name) {
    return form.controls().ListBox1->visualItemRect(form.controls().ListBox1->item(form.indexOfLine(name))).center();
}

std::set<QString> fileNames(const QList<QUrl>& urls) {
    std::set<QString> names;
    for (const QUrl& url : urls) names.insert(QFileInfo(url.toLocalFile()).fileName());
    return names;
}

QStringList dragFolders(const TMainForm& form) {
    return QDir(q(form.settings().FExeFolder + "Temp")).entryList({QStringLiteral("Drag.*")}, QDir::Dirs);
}

// A folder window of a file manager: takes dropped files as a copy into its folder.
class FolderWindow : public QWidget {
public:
    explicit FolderWindow(const QString& folder) : folder_(folder) {
        setAcceptDrops(true);
        resize(200, 200);
    }
    int drops = 0;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        for (const QUrl& url : event->mimeData()->urls())
            QFile::copy(url.toLocalFile(), folder_ + "/" + QFileInfo(url.toLocalFile()).fileName());
        event->setDropAction(Qt::CopyAction);
        event->accept();
        ++drops;
    }

private:
    QString folder_;
};

// Presses on `from` in the list and, from the drag's own event loop, moves the
// pointer to `to` (global) and releases it there.
void dragTo(TMainForm& form, QPoint from, QWidget* target, QPoint to) {
    QWidget* viewport = form.controls().ListBox1->viewport();
    QTimer::singleShot(100, [=] {
        QTest::mouseMove(target, to);
        QTimer::singleShot(100, [=] {
            QTest::mouseMove(target, to + QPoint(2, 2));
            QTimer::singleShot(100, [=] { QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, to + QPoint(2, 2)); });
        });
    });
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(viewport, from + QPoint(10, 0));
    QTest::mouseMove(viewport, from + QPoint(30, 0));
}

bool onRealDisplay() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace

class TestDragOut : public QObject {
    Q_OBJECT

private slots:
    void carriesTheSelectedMembersAsSafeFiles();
    void aDragNobodyTookLeavesNothingBehind();
    void theGestureKeepsTheSelectionAndNeverTakesTheEndMarker();
    void dropsIntoAFolderWindowAsACopy();
    void aDragBackOntoTheListDoesNothing();
};

void TestDragOut::carriesTheSelectedMembersAsSafeFiles() {
    WindowFixture window;
    TMainForm& form = *window.form;
    openArchive(window);
    // A staged member carries its staged file's bytes.
    testsupport::stageMember(form, "gamma.x", "staged gamma");
    for (const char* name : {"alpha.bmp", "dir\\evil.txt", "gamma.x"}) ctrlClick(form, name);

    MemberDragOut* dragOut = form.findChild<MemberDragOut*>();
    QVERIFY(dragOut);
    std::string folder;
    std::unique_ptr<QMimeData> data(dragOut->prepare(folder));
    QVERIFY(data);
    QVERIFY(data->hasUrls());
    QCOMPARE(fileNames(data->urls()), (std::set<QString>{"alpha.bmp", "dir_evil.txt", "gamma.x"}));
    for (const QUrl& url : data->urls()) QVERIFY(url.toLocalFile().startsWith(q(folder)));
    QCOMPARE(testsupport::readFile(folder + "alpha.bmp"), kMembers[0].bytes);
    QCOMPARE(testsupport::readFile(folder + "dir_evil.txt"), std::string("evil"));
    QCOMPARE(testsupport::readFile(folder + "gamma.x"), std::string("staged gamma"));
    // Nobody else may look into it.
    struct stat info;
    QCOMPARE(::stat(folder.c_str(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0700);
    // Taken by a drop: kept (the target may still be copying) until the window goes.
    dragOut->finish(folder, true);
    QVERIFY(QFileInfo::exists(q(folder)));
    QCOMPARE(dragFolders(form).size(), 1);
    const QString temp = q(form.settings().FExeFolder + "Temp");
    window.form.reset();
    QVERIFY(!QFileInfo::exists(q(folder)));
    QCOMPARE(QDir(temp).entryList({QStringLiteral("Drag.*")}, QDir::Dirs).size(), 0);
    QVERIFY(window.seam.boxes.empty());
}

void TestDragOut::aDragNobodyTookLeavesNothingBehind() {
    WindowFixture window;
    TMainForm& form = *window.form;
    openArchive(window);
    ctrlClick(form, "beta.wav");
    MemberDragOut* dragOut = form.findChild<MemberDragOut*>();
    std::string folder;
    std::unique_ptr<QMimeData> data(dragOut->prepare(folder));
    QVERIFY(data);
    dragOut->finish(folder, false);
    QVERIFY(!QFileInfo::exists(q(folder)));
    QVERIFY(dragFolders(form).isEmpty());
    // With nothing selected there is nothing to drag.
    QTest::keyClick(form.controls().ListBox1, Qt::Key_Space, Qt::ControlModifier);
    form.controls().ListBox1->clearSelection();
    QVERIFY(!dragOut->prepare(folder));
    QVERIFY(dragFolders(form).isEmpty());
    // A killed run's drag folder goes when the next run starts alone.
    const std::string leftOver = form.settings().FExeFolder + "Temp/Drag.999999.3";
    QDir().mkpath(q(leftOver));
    testsupport::writeFile(leftOver + "/x.bmp", "x");
    const QString home = window.folder();
    window.form.reset();
    window.form = std::make_unique<TMainForm>(window.seam);
    QVERIFY(!QFileInfo::exists(q(leftOver)));
}

void TestDragOut::theGestureKeepsTheSelectionAndNeverTakesTheEndMarker() {
    WindowFixture window;
    TMainForm& form = *window.form;
    const MainWindowControls& ui = form.controls();
    openArchive(window);
    for (const char* name : {"alpha.bmp", "beta.wav", "gamma.x"}) ctrlClick(form, name);
    MemberDragOut* dragOut = form.findChild<MemberDragOut*>();
    QSignalSpy finished(dragOut, &MemberDragOut::dragFinished);
    // Pressing on one of several selected lines and moving starts a drag of all of
    // them; the offscreen platform ends it at once, untaken.
    const QPoint from = lineCentre(form, "beta.wav");
    QTimer::singleShot(200,
                       [&] { QTest::mouseRelease(ui.ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier, from); });
    QTest::mousePress(ui.ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(ui.ListBox1->viewport(), from + QPoint(40, 0));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(ui.ListBox1->selectedItems().size(), 3);
    QVERIFY(dragFolders(form).isEmpty());
    QVERIFY(!form.busy());

    // The end marker line starts no drag: moving from it sweeps a selection.
    const int marker = ui.ListBox1->count() - 1;
    const QPoint end = ui.ListBox1->visualItemRect(ui.ListBox1->item(marker)).center();
    QTest::mousePress(ui.ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier, end);
    QTest::mouseMove(ui.ListBox1->viewport(), end + QPoint(40, 0));
    QTest::mouseRelease(ui.ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier, end + QPoint(40, 0));
    QCOMPARE(finished.size(), 1);
}

void TestDragOut::dropsIntoAFolderWindowAsACopy() {
    if (!onRealDisplay()) QSKIP("needs a real display (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
    WindowFixture window;
    TMainForm& form = *window.form;
    const std::string path = openArchive(window);
    for (const char* name : {"alpha.bmp", "dir\\evil.txt"}) ctrlClick(form, name);
    QTemporaryDir target;
    FolderWindow folderWindow(target.path());
    folderWindow.move(form.frameGeometry().right() + 20, form.y());
    folderWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&folderWindow));
    MemberDragOut* dragOut = form.findChild<MemberDragOut*>();
    QSignalSpy finished(dragOut, &MemberDragOut::dragFinished);

    dragTo(form, lineCentre(form, "alpha.bmp"), &folderWindow, QPoint(100, 100));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QTRY_COMPARE(folderWindow.drops, 1);
    QCOMPARE(QDir(target.path()).entryList(QDir::Files), (QStringList{"alpha.bmp", "dir_evil.txt"}));
    QCOMPARE(testsupport::readFile((target.path() + "/alpha.bmp").toStdString()), kMembers[0].bytes);
    // A copy: the archive keeps its members and is not modified.
    QCOMPARE(form.table()->entryCount(), std::uint64_t(kMembers.size()));
    QVERIFY(!form.isModified());
    QVERIFY(window.seam.boxes.empty());
}

void TestDragOut::aDragBackOntoTheListDoesNothing() {
    if (!onRealDisplay()) QSKIP("needs a real display (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
    WindowFixture window;
    TMainForm& form = *window.form;
    openArchive(window);
    ctrlClick(form, "alpha.bmp");
    MemberDragOut* dragOut = form.findChild<MemberDragOut*>();
    QSignalSpy finished(dragOut, &MemberDragOut::dragFinished);
    dragTo(form, lineCentre(form, "alpha.bmp"), form.controls().ListBox1->viewport(), lineCentre(form, "gamma.x"));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(form.table()->entryCount(), std::uint64_t(kMembers.size()));
    QVERIFY(!form.isModified());
    QVERIFY(dragFolders(form).isEmpty());
    QVERIFY(window.seam.boxes.empty());
}

QTEST_MAIN(TestDragOut)
#include "tst_dragout.moc"
