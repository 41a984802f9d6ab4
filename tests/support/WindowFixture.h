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

#include "app/ListSelection.h"
#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "editor/adding.h"
#include "editor/editor.h"
#include "platform/program_folder.h"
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
    // The settings file the window reads: "<program folder>/morapack.ini".
    std::string iniPath() const { return path(QString::fromLatin1(platform::kSettingsFileName)); }
    // A path inside the temporary folder (UTF-8).
    std::string path(const QString& name) const { return (home.path() + "/" + name).toStdString(); }
    QString folder() const { return home.path(); }

    QTemporaryDir home;
    ScriptedSeam seam;
    std::unique_ptr<MainWindow> form;
};

// Adds a member to the window's open archive as the add command does, from a file of
// that name holding `bytes` (replacing a member of the name), and shows the list
// again. Returns the member's staged file.
inline std::string stageMember(MainWindow& form, const std::string& name, const std::string& bytes) {
    editor::Editor& editor = form.editor();
    const std::string folder = editor.settings().programFolder + "sources/";
    QDir().mkpath(QString::fromStdString(folder));
    const std::string source = folder + name;
    QFile file(QString::fromStdString(source));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        qFatal("the source file cannot be written");
    file.close();
    archive::StagedMember staged;
    if (editor.document().session().stageFile(source, [](const std::string&) { return true; }, staged))
        qFatal("the file cannot be staged");
    editor.document().finishAdding(true);
    editor.showList({}, editor::ListChange::Scroll::AsReloaded);
    const archive::TableImage* table = editor.document().table();
    return table->stagedPath(table->findByName(name));
}

// Stages one file through an add operation of the window's editor, with its replace
// policy and its boxes; true on success, `added` false when the policy declined it.
inline bool stageOneFile(MainWindow& form, const std::string& path, bool& added) {
    editor::Editor& editor = form.editor();
    editor::AddOperation operation(editor.document(), editor.replacePolicy(), editor.questions(),
                                   editor.progressDisplay(), editor.texts(), editor::AddOperation::Options{false, false});
    archive::AddReport report;
    const bool staged = operation.addFiles({path}, &report);
    added = !report.added.empty();
    operation.finish(false);
    return staged;
}

// The list's selection as the editor's commands take it: one mark per member row.
inline std::vector<bool> selectedMarks(const MainWindow& form) { return selectedLineMarks(*form.controls().memberList); }

// The list's lines as shown, the end marker included.
inline QStringList listLines(const MainWindow& form) {
    const MemberListView* list = form.controls().memberList;
    QStringList lines;
    for (int row = 0; row < list->count(); ++row) lines << list->rowText(row);
    return lines;
}

// The open archive's member names (raw CP932 bytes) in table order.
inline std::vector<std::string> tableNames(const MainWindow& form) {
    std::vector<std::string> names;
    const archive::TableImage* table = form.editor().document().table();
    for (int i = 0; i < int(table->entryCount()); ++i) names.push_back(table->name(i));
    return names;
}

}  // namespace testsupport
