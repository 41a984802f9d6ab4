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
#include <QLabel>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "app/MemberDragOut.h"
#include "archive/failure.h"
#include "platform/cp932.h"
#include "platform/fault_injection.h"
#include "support/ArchiveBuilder.h"
#include "support/WindowFixture.h"
#include "editor/texts.h"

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
    QTest::mouseClick(window.form->controls().openButton, Qt::LeftButton);
    return path;
}

void ctrlClick(MainWindow& form, const std::string& name) {
    const MainWindowControls& ui = form.controls();
    const int row = form.editor().list().rowOfName(name);
    QTest::mouseClick(ui.memberList->viewport(), Qt::LeftButton,
                      Qt::ControlModifier, ui.memberList->rowRect(row).center());
}

QPoint lineCentre(MainWindow& form, const std::string& name) {
    return form.controls().memberList->rowRect(form.editor().list().rowOfName(name)).center();
}

std::set<QString> fileNames(const QList<QUrl>& urls) {
    std::set<QString> names;
    for (const QUrl& url : urls) names.insert(QFileInfo(url.toLocalFile()).fileName());
    return names;
}

QStringList dragFolders(const MainWindow& form) {
    return QDir(q(form.editor().settings().programFolder + "Temp")).entryList({QStringLiteral("Drag.*")}, QDir::Dirs);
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
// `linger`: the pointer moves on once more over the list before it leaves it, as a
// hand does, where the list's own drag would start if it had one.
void dragTo(MainWindow& form, QPoint from, QWidget* target, QPoint to, bool linger = false) {
    QWidget* viewport = form.controls().memberList->viewport();
    // The target is the timers' context: a drag that ended early leaves no timer to
    // reach a window that is gone.
    QTimer::singleShot(100, target, [=] {
        QTest::mouseMove(target, to);
        QTimer::singleShot(100, target, [=] {
            QTest::mouseMove(target, to + QPoint(2, 2));
            QTimer::singleShot(100, target, [=] { QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, to + QPoint(2, 2)); });
        });
    });
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(viewport, from + QPoint(10, 0));
    QTest::mouseMove(viewport, from + QPoint(30, 0));
    if (linger) QTest::mouseMove(viewport, from + QPoint(60, 0));
}

// A drop target that takes whatever is dropped on it, as a move: what a drag of the
// list's own lines would let it take away from the list.
class TakeAnything : public QWidget {
public:
    TakeAnything() {
        setAcceptDrops(true);
        resize(200, 200);
    }
    int drops = 0;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
    void dropEvent(QDropEvent* event) override {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        ++drops;
    }
};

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
    void membersOfOneFileNameAreCarriedWithoutAQuestion();
    void namesDifferingOnlyInLetterCaseAreBothCarried();
    void aPackAnotherProgramChangedIsNotCarried();
    void cancelWhileWritingDragsNothingAndLeavesNothing();
    void aDragWithNothingToOfferIsNoDragAtAll();
};

void TestDragOut::carriesTheSelectedMembersAsSafeFiles() {
    WindowFixture window;
    MainWindow& form = *window.form;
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
    const QString temp = q(form.editor().settings().programFolder + "Temp");
    window.form.reset();
    QVERIFY(!QFileInfo::exists(q(folder)));
    QCOMPARE(QDir(temp).entryList({QStringLiteral("Drag.*")}, QDir::Dirs).size(), 0);
    QVERIFY(window.seam.boxes.empty());
}

void TestDragOut::aDragNobodyTookLeavesNothingBehind() {
    WindowFixture window;
    MainWindow& form = *window.form;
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
    QTest::keyClick(form.controls().memberList, Qt::Key_Space, Qt::ControlModifier);
    form.controls().memberList->clearSelection();
    QVERIFY(!dragOut->prepare(folder));
    QVERIFY(dragFolders(form).isEmpty());
    // A killed run's drag folder goes when the next run starts alone.
    const std::string leftOver = form.editor().settings().programFolder + "Temp/Drag.999999.3";
    QDir().mkpath(q(leftOver));
    testsupport::writeFile(leftOver + "/x.bmp", "x");
    const QString home = window.folder();
    window.form.reset();
    window.form = std::make_unique<MainWindow>(window.seam);
    QVERIFY(!QFileInfo::exists(q(leftOver)));
}

void TestDragOut::theGestureKeepsTheSelectionAndNeverTakesTheEndMarker() {
    WindowFixture window;
    MainWindow& form = *window.form;
    const MainWindowControls& ui = form.controls();
    openArchive(window);
    for (const char* name : {"alpha.bmp", "beta.wav", "gamma.x"}) ctrlClick(form, name);
    MemberDragOut* dragOut = form.findChild<MemberDragOut*>();
    QSignalSpy finished(dragOut, &MemberDragOut::dragFinished);
    // Pressing on one of several selected lines and moving starts a drag of all of
    // them; the offscreen platform ends it at once, untaken.
    const QPoint from = lineCentre(form, "beta.wav");
    // The release comes from the drag's loop; on a platform whose drag ends at once it
    // comes later, and never after the window is gone (the viewport is its context).
    QWidget* viewport = ui.memberList->viewport();
    QTimer::singleShot(200, viewport,
                       [viewport, from] { QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from); });
    QTest::mousePress(ui.memberList->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(ui.memberList->viewport(), from + QPoint(40, 0));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(ui.memberList->selectedCount(), 3);
    QVERIFY(dragFolders(form).isEmpty());
    QVERIFY(!form.editor().busy());

    // The end marker line starts no drag: moving from it sweeps a selection.
    const int marker = ui.memberList->count() - 1;
    const QPoint end = ui.memberList->rowRect(marker).center();
    QTest::mousePress(ui.memberList->viewport(), Qt::LeftButton, Qt::NoModifier, end);
    QTest::mouseMove(ui.memberList->viewport(), end + QPoint(40, 0));
    QTest::mouseRelease(ui.memberList->viewport(), Qt::LeftButton, Qt::NoModifier, end + QPoint(40, 0));
    QCOMPARE(finished.size(), 1);
}

void TestDragOut::dropsIntoAFolderWindowAsACopy() {
    if (!onRealDisplay()) QSKIP("needs a real display (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
    WindowFixture window;
    MainWindow& form = *window.form;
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
    QCOMPARE(form.editor().document().table()->entryCount(), std::uint64_t(kMembers.size()));
    QVERIFY(!form.editor().document().isModified());
    QVERIFY(window.seam.boxes.empty());
}

void TestDragOut::aDragBackOntoTheListDoesNothing() {
    if (!onRealDisplay()) QSKIP("needs a real display (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
    WindowFixture window;
    MainWindow& form = *window.form;
    openArchive(window);
    ctrlClick(form, "alpha.bmp");
    MemberDragOut* dragOut = form.findChild<MemberDragOut*>();
    QSignalSpy finished(dragOut, &MemberDragOut::dragFinished);
    dragTo(form, lineCentre(form, "alpha.bmp"), form.controls().memberList->viewport(), lineCentre(form, "gamma.x"));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(form.editor().document().table()->entryCount(), std::uint64_t(kMembers.size()));
    QVERIFY(!form.editor().document().isModified());
    QVERIFY(dragFolders(form).isEmpty());
    QVERIFY(window.seam.boxes.empty());
}

void TestDragOut::membersOfOneFileNameAreCarriedWithoutAQuestion() {
    // "." and ".." both give the file name "_": no question may come during the
    // gesture, so the second is carried as "_ (2)"; nothing names the private folder.
    WindowFixture window;
    MainWindow& form = *window.form;
    const std::string path = window.path(QStringLiteral("dots.tbl"));
    testsupport::writeArchive(path, {{".", "dot"}, {"..", "dot dot"}, {"z", "z"}});
    window.seam.openAnswers.push_back({q(path)});
    QTest::mouseClick(form.controls().openButton, Qt::LeftButton);
    for (const char* name : {".", ".."}) ctrlClick(form, name);
    MemberDragOut* dragOut = form.findChild<MemberDragOut*>();
    std::string folder;
    std::unique_ptr<QMimeData> data(dragOut->prepare(folder));
    QVERIFY(data);
    QCOMPARE(fileNames(data->urls()), (std::set<QString>{"_", "_ (2)"}));
    QCOMPARE(testsupport::readFile(folder + "_"), std::string("dot"));
    QCOMPARE(testsupport::readFile(folder + "_ (2)"), std::string("dot dot"));
    QVERIFY(window.seam.boxes.empty());
    dragOut->finish(folder, false);
}

void TestDragOut::namesDifferingOnlyInLetterCaseAreBothCarried() {
    // The files of a drag may be dropped on a Windows share, a USB stick or a Wine
    // folder, where A.bmp and a.bmp are one file: the second is carried beside the
    // first under another name, as on Windows.
    WindowFixture window;
    MainWindow& form = *window.form;
    const std::string path = window.path(QStringLiteral("case.tbl"));
    testsupport::writeArchive(path, {{"A.bmp", "upper"}, {"a.bmp", "lower"}, {"z", "z"}});
    window.seam.openAnswers.push_back({q(path)});
    QTest::mouseClick(form.controls().openButton, Qt::LeftButton);
    // The list finds lines by name without regard to case: the two lines by place.
    const MainWindowControls& ui = form.controls();
    for (const int row : {0, 1})
        QTest::mouseClick(ui.memberList->viewport(), Qt::LeftButton, Qt::ControlModifier, ui.memberList->rowRect(row).center());
    QCOMPARE(ui.memberList->selectedCount(), 2);
    MemberDragOut* dragOut = form.findChild<MemberDragOut*>();
    std::string folder;
    std::unique_ptr<QMimeData> data(dragOut->prepare(folder));
    QVERIFY(data);
    QCOMPARE(fileNames(data->urls()), (std::set<QString>{"A.bmp", "a (2).bmp"}));
    QCOMPARE(testsupport::readFile(folder + "A.bmp"), std::string("upper"));
    QCOMPARE(testsupport::readFile(folder + "a (2).bmp"), std::string("lower"));
    QVERIFY(window.seam.boxes.empty());
    dragOut->finish(folder, false);
}

void TestDragOut::aPackAnotherProgramChangedIsNotCarried() {
    // Another program saved the open archive anew, every member one byte later: the
    // members of the pack are not written for the drag (which then has nothing to
    // carry), and once the button is released a box says why (never while it is
    // held); nothing of the drag is left.
    WindowFixture window;
    MainWindow& form = *window.form;
    const std::string table = openArchive(window);
    testsupport::writeArchive(table, kMembers, "L");
    for (const char* name : {"alpha.bmp", "beta.wav"}) ctrlClick(form, name);
    MemberDragOut* dragOut = form.findChild<MemberDragOut*>();
    std::string folder;
    std::unique_ptr<QMimeData> data(dragOut->prepare(folder));
    QVERIFY(!data);
    QVERIFY(folder.empty());
    QVERIFY(dragFolders(form).isEmpty());
    QVERIFY(window.seam.boxes.empty());
    dragOut->tellNotWritten();
    QCOMPARE(window.seam.boxes.size(), std::size_t(1));
    const auto& box = window.seam.boxes.front();
    QCOMPARE(box.title, QString::fromUtf8("ファイルの取り出し - MoraPack"));
    const QString refused = q(editor::Texts().failureText(archive::Failure{archive::ErrorCode::SourceChanged, archive::Operation::ExtractFile}));
    QVERIFY2(box.text.contains("alpha.bmp: " + refused) && box.text.contains("beta.wav: " + refused), qPrintable(box.text));

    // A staged member is carried all the same, from its staged file.
    window.seam.boxes.clear();
    testsupport::stageMember(form, "new.txt", "staged text");
    ctrlClick(form, "new.txt");
    data.reset(dragOut->prepare(folder));
    QVERIFY(data);
    QCOMPARE(fileNames(data->urls()), std::set<QString>{"new.txt"});
    QCOMPARE(testsupport::readFile(folder + "new.txt"), std::string("staged text"));
    dragOut->finish(folder, false);
    dragOut->tellNotWritten();
}

void TestDragOut::cancelWhileWritingDragsNothingAndLeavesNothing() {
    // Cancel pressed while a large member is written (the window keeps running its
    // events during the copy): no drag, and the files already written are gone.
    WindowFixture window;
    MainWindow& form = *window.form;
    const std::string path = window.path(QStringLiteral("big.tbl"));
    // a.txt fills a page, so b.bin's bytes start on one and its copy goes in pieces.
    testsupport::writeArchive(path, {{"a.txt", std::string(4096, 'a')},
                                     {"b.bin", testsupport::patternBytes(std::size_t(6) << 20, 3)}});
    window.seam.openAnswers.push_back({q(path)});
    QTest::mouseClick(form.controls().openButton, Qt::LeftButton);
    for (const char* name : {"a.txt", "b.bin"}) ctrlClick(form, name);

    // The copy holds after b.bin's first megabyte until a helper thread lets it go on;
    // the window's next look at its events then finds Cancel pressed.
    const std::string held = window.path(QStringLiteral("held")).c_str();
    const std::string rules = "pause:copy:2:" + held;
    std::atomic<bool> wasHeld{false};
    std::thread release([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!QFileInfo::exists(q(held)))
            if (std::chrono::steady_clock::now() > deadline) return;
            else std::this_thread::sleep_for(std::chrono::milliseconds(5));
        wasHeld = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        QFile::remove(q(held));
    });
    QTimer canceller;
    bool sawFileWritten = false;
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        if (!wasHeld) return;
        sawFileWritten = !dragFolders(form).isEmpty();
        for (QProgressDialog* dialog : form.findChildren<QProgressDialog*>()) dialog->cancel();
    });
    canceller.start(0);
    MemberDragOut* dragOut = form.findChild<MemberDragOut*>();
    QSignalSpy finished(dragOut, &MemberDragOut::dragFinished);
    std::string folder;
    platform::faults::configure(rules.c_str());
    std::unique_ptr<QMimeData> data(dragOut->prepare(folder));
    platform::faults::configure(nullptr);
    canceller.stop();
    release.join();
    QVERIFY(wasHeld);
    QVERIFY(sawFileWritten);
    QVERIFY(!data);
    QVERIFY(folder.empty());
    QVERIFY(dragFolders(form).isEmpty());
    QVERIFY(window.seam.boxes.empty());
    QCOMPARE(finished.size(), 0);
    QVERIFY(!form.editor().busy());
}

void TestDragOut::aDragWithNothingToOfferIsNoDragAtAll() {
    // The only member selected lies beyond the end of its pack, so no file can be
    // written for it: the gesture drags nothing (Qt's own drag of the list's line
    // would let a target take the line away), and the member is named once the
    // gesture is over.
    WindowFixture window;
    MainWindow& form = *window.form;
    const std::string path = openArchive(window);
    const QString pack = q(path.substr(0, path.size() - 4) + ".pp");
    QFile(pack).resize(QFileInfo(pack).size() - 3);  // gamma.x, the last member, is cut
    ctrlClick(form, "gamma.x");
    const int lines = form.controls().memberList->count();
    MemberDragOut* dragOut = form.findChild<MemberDragOut*>();
    QSignalSpy finished(dragOut, &MemberDragOut::dragFinished);
    if (onRealDisplay()) {
        TakeAnything target;
        target.move(form.frameGeometry().right() + 20, form.y());
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        dragTo(form, lineCentre(form, "gamma.x"), &target, QPoint(100, 100), true);
        QTest::qWait(600);
        QCOMPARE(target.drops, 0);
    } else {
        const QPoint from = lineCentre(form, "gamma.x");
        QTest::mousePress(form.controls().memberList->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(form.controls().memberList->viewport(), from + QPoint(40, 0));
        QTest::mouseMove(form.controls().memberList->viewport(), from + QPoint(80, 0));
        QCoreApplication::processEvents();
        // Nothing while the button is held.
        QVERIFY(window.seam.boxes.empty());
        QTest::mouseRelease(form.controls().memberList->viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(80, 0));
    }
    QCOMPARE(finished.size(), 0);
    QCOMPARE(form.controls().memberList->count(), lines);
    QCOMPARE(form.editor().list().rowOfName("gamma.x") >= 0, true);
    QVERIFY(dragFolders(form).isEmpty());
    QTRY_COMPARE(window.seam.boxes.size(), std::size_t(1));
    QVERIFY(window.seam.boxes.front().text.contains(QStringLiteral("gamma.x")));
    // The gesture that made no drag left the selection as it was.
    QVERIFY(form.controls().memberList->isRowSelected(form.editor().list().rowOfName("gamma.x")));
    QCOMPARE(form.controls().selectionStatus->text().trimmed(), QStringLiteral("1 files selected"));
}

QTEST_MAIN(TestDragOut)
#include "tst_dragout.moc"
