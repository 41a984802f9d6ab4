// MoraPack: start-up. Without a display the program runs on Qt's offscreen platform,
// where nobody can answer a box: the headless dialog seam answers instead.

#include <QIcon>

#include <cstdlib>

#include "app/Application.h"
#include "app/DialogSeam.h"
#include "app/MainForm.h"

namespace {

bool displayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM") && !displayAvailable()) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    MoraPackApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("MoraPack v.0.99"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/morapack.xpm")));
    const bool headless = QGuiApplication::platformName() == QLatin1String("offscreen");

    QtDialogSeam interactiveSeam;
    HeadlessDialogSeam headlessSeam;
    DialogSeam& seam = headless ? static_cast<DialogSeam&>(headlessSeam) : interactiveSeam;
    app.setSeam(&seam);

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    int status = 0;
    {
        TMainForm form(seam, arguments);
        form.show();
        status = app.exec();
    }
    return status;
}
