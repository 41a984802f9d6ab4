#pragma once
// A real main window for tests: its own program folder (MORAPACK_HOME) in a temporary
// folder, no Wine prefix, the scripted dialog seam, shown on the offscreen platform.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "support/ScriptedSeam.h"

namespace testsupport {

class WindowFixture {
public:
    // `beforeCreate` runs after the program folder exists and before the window is
    // made: the place to write a settings file or a Wine prefix.
    explicit WindowFixture(const QStringList& arguments = {}, bool show = true,
                           const std::function<void(WindowFixture&)>& beforeCreate = {}) {
        qputenv("MORAPACK_HOME", home.path().toUtf8());
        qputenv("WINEPREFIX", (home.path() + "/no-wine-prefix").toUtf8());
        if (beforeCreate) beforeCreate(*this);
        form = std::make_unique<MainWindow>(seam, arguments);
        if (show) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            // Let the first activation run before the test goes on.
            QCoreApplication::processEvents();
        }
    }
    // The settings file the window reads: "<program folder>/<program name>.ini".
    std::string iniPath() const {
        return path(QCoreApplication::applicationName() + QStringLiteral(".ini"));
    }
    // A path inside the temporary folder (UTF-8).
    std::string path(const QString& name) const { return (home.path() + "/" + name).toStdString(); }
    QString folder() const { return home.path(); }

    QTemporaryDir home;
    ScriptedSeam seam;
    std::unique_ptr<MainWindow> form;
};

// Adds a member to the window's open archive as the add command does, from a file of
// that name holding `bytes` (replacing a member of the name), and rebuilds the list.
// Returns the member's staged file.
inline std::string stageMember(MainWindow& form, const std::string& name, const std::string& bytes) {
    const std::string folder = form.settings().programFolder + "sources/";
    QDir().mkpath(QString::fromStdString(folder));
    const std::string source = folder + name;
    QFile file(QString::fromStdString(source));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        qFatal("the source file cannot be written");
    file.close();
    archive::StagedMember staged;
    if (form.session().stageFile(source, [](const std::string&) { return true; }, staged))
        qFatal("the file cannot be staged");
    form.document().addFinished();
    form.refreshList();
    return form.table()->stagedPath(form.table()->findByName(name));
}

// The list's lines as shown, the end marker included.
inline QStringList listLines(const MainWindow& form) {
    const MemberListView* list = form.controls().ListBox1;
    QStringList lines;
    for (int row = 0; row < list->count(); ++row) lines << list->rowText(row);
    return lines;
}

// The open archive's member names (raw CP932 bytes) in table order.
inline std::vector<std::string> tableNames(const MainWindow& form) {
    std::vector<std::string> names;
    for (int i = 0; i < int(form.table()->entryCount()); ++i) names.push_back(form.table()->name(i));
    return names;
}

}  // namespace testsupport
