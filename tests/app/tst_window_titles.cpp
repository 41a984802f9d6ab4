// Every window of the program carries exactly its own title: the main window its
// caption, each dialog and box its own text, with nothing of the main window's caption
// added to it. On an X server (run with "-platform xcb") the titles are read back as
// the window manager sees them, from each window's _NET_WM_NAME; elsewhere from the
// native window.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

#include "app/DialogSeam.h"
#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "support/ArchiveBuilder.h"
#include "support/WindowFixture.h"

namespace {

// The title as the window manager reads it (X), or of the native window.
QString shownTitle(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return window->windowHandle()->title();
    QCoreApplication::processEvents();  // the title reaches the X server
    QProcess xprop;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    xprop.setProcessEnvironment(env);
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(10000)) return QStringLiteral("<xprop failed>");
    // _NET_WM_NAME(UTF8_STRING) = "title"
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const int first = out.indexOf(QLatin1Char('"'));
    const int last = out.lastIndexOf(QLatin1Char('"'));
    if (first < 0 || last <= first) return QStringLiteral("<no title: %1>").arg(out);
    QString title = out.mid(first + 1, last - first - 1);
    title.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return title;
}

// Types a file name into a file dialog and accepts it, as its Open or Save button.
void choose(QWidget* dialog, const QString& path) {
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    QDialog* files = qobject_cast<QFileDialog*>(dialog);
    files->accept();
}

// Runs `act` on the next modal window to show (while a command of the window runs).
void onNextModal(const std::function<void(QWidget*)>& act) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !modal->windowHandle() || !modal->windowHandle()->isExposed()) return;
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

}  // namespace

class WindowTitlesTest : public QObject {
    Q_OBJECT

private slots:
    void everyWindowHasItsOwnTitle() {
        QTemporaryDir home;
        qputenv("MORAPACK_HOME", home.path().toUtf8());
        qputenv("WINEPREFIX", (home.path() + "/no-wine-prefix").toUtf8());
        const std::string folder = home.path().toStdString() + "/";
        testsupport::writeFile(folder + "bad.tbl", "xy");
        testsupport::writeFile(folder + "a.bmp", "new a");

        QtDialogSeam seam;  // the real boxes and file dialogs
        MainWindow form(seam);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QStringList seen;
        QStringList expected;
        auto see = [&](QWidget* window, const QString& title) {
            seen << shownTitle(window);
            expected << title;
        };
        see(&form, QStringLiteral("MoraPack v.1.04 (eng) "));

        // Open: its file dialog, then the error box of a table that cannot be read.
        onNextModal([&](QWidget* dialog) {
            see(dialog, QStringLiteral("Orvik Select file"));
            onNextModal([&](QWidget* box) {
                see(box, QString::fromUtf8("ファイルを開く - MoraPack"));
                qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
            });
            choose(dialog, QString::fromStdString(folder + "bad.tbl"));
        });
        QTest::mouseClick(form.controls().openButton, Qt::LeftButton);

        QTest::mouseClick(form.controls().newButton, Qt::LeftButton);
        see(&form, QString::fromUtf8("無題 - MoraPack v.1.04"));
        testsupport::stageMember(form, "a.bmp", "a");

        // Add with a clash: the add dialog, then the replace question (closed: skipped).
        onNextModal([&](QWidget* dialog) {
            see(dialog, QStringLiteral("tbl select files to add"));
            onNextModal([&](QWidget* question) {
                see(question, QString::fromUtf8("入れ替えの確認"));
                question->close();
            });
            choose(dialog, QString::fromStdString(folder + "a.bmp"));
        });
        QTest::mouseClick(form.controls().addButton, Qt::LeftButton);

        // Rename, cancelled.
        form.controls().memberList->setRowSelected(0, true);
        onNextModal([&](QWidget* dialog) {
            see(dialog, QStringLiteral("Rename       "));
            dialog->findChild<QPushButton*>(QStringLiteral("Cancel1"))->click();
        });
        QTest::mouseClick(form.controls().renameButton, Qt::LeftButton);

        // The list export: its dialog and its question before a new file is created;
        // No goes back to the dialog, which is then cancelled.
        onNextModal([&](QWidget* dialog) {
            see(dialog, QString::fromUtf8("WendoEdit用List Save file  "));
            onNextModal([&](QWidget* question) {
                see(question, QString::fromUtf8("WendoEdit用List Save file  "));
                onNextModal([&](QWidget* again) {
                    see(again, QString::fromUtf8("WendoEdit用List Save file  "));
                    qobject_cast<QDialog*>(again)->reject();
                });
                qobject_cast<QMessageBox*>(question)->button(QMessageBox::No)->click();
            });
            choose(dialog, QString::fromStdString(folder + "new list.tbl"));
        });
        QTest::mouseClick(form.controls().listButton, Qt::LeftButton);

        QCOMPARE(seen, expected);
        QVERIFY(!QFile::exists(QString::fromStdString(folder + "new list.tbl")));
    }
};

QTEST_MAIN(WindowTitlesTest)
#include "tst_window_titles.moc"
