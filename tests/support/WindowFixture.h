#pragma once
// A real main window for tests: its own program folder (MORAPACK_HOME) in a temporary
// folder, no Wine prefix, the scripted dialog seam, shown on the offscreen platform.

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>

#include "app/MainForm.h"
#include "support/ScriptedSeam.h"

namespace testsupport {

class WindowFixture {
public:
    explicit WindowFixture(const QStringList& arguments = {}, bool show = true) {
        qputenv("MORAPACK_HOME", home.path().toUtf8());
        qputenv("WINEPREFIX", (home.path() + "/no-wine-prefix").toUtf8());
        form = std::make_unique<TMainForm>(seam, arguments);
        if (show) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        }
    }
    // A path inside the temporary folder (UTF-8).
    std::string path(const QString& name) const { return (home.path() + "/" + name).toStdString(); }
    QString folder() const { return home.path(); }

    QTemporaryDir home;
    ScriptedSeam seam;
    std::unique_ptr<TMainForm> form;
};

}  // namespace testsupport
