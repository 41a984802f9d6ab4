// MoraPack: start-up. Without a display the program runs on Qt's offscreen platform,
// where nobody can answer a box: the headless dialog seam answers instead.

#include <QIcon>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Application.h"
#include "app/DialogSeam.h"
#include "app/MainWindow.h"
#include "app/QtText.h"
#include "editor/command_line.h"
#include "editor/editor.h"
#include "editor/language.h"
#include "version.h"

namespace {

// Scripts read standard error: only the program's own messages belong there. Qt says
// that XDG_RUNTIME_DIR is unset on every run without a session (a script, a service,
// a container) and then uses its own private fallback folder, so the notice tells the
// user nothing; every other message of Qt's goes on as before.
QtMessageHandler qtHandler = nullptr;

void dropRuntimeDirNotice(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    if (qtHandler) qtHandler(type, context, message);
}

// "--help" or "--version" as the first argument: answered on standard output, and the
// program ends, with or without a display.
bool answeredAlone(const editor::Texts& texts, int argc, char** argv) {
    if (argc < 2) return false;
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        std::fputs(texts(editor::TextId::WindowUsage).c_str(), stdout);
        return true;
    }
    if (first == "--version") {
        std::fputs(texts(editor::TextId::WindowVersion, morapack::kVersion).c_str(), stdout);
        return true;
    }
    return false;
}

// Flushes standard output; a text lost on the way (a full disk, a closed pipe) is told
// on standard error, and the run fails.
bool finishStandardOutput(const editor::Texts& texts) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::fputs(texts(editor::TextId::StandardOutputFailed, std::strerror(errno)).c_str(), stderr);
    return false;
}

bool displayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
    // The window's terminal texts read the same in every language; the language is the
    // one the window starts in, all the same.
    const editor::Texts texts(editor::languageOfSystem(editor::kWindowLanguageUnnamed));
    if (answeredAlone(texts, argc, argv)) return finishStandardOutput(texts) ? 0 : 1;
    qtHandler = qInstallMessageHandler(dropRuntimeDirNotice);
    if (!std::getenv("QT_QPA_PLATFORM") && !displayAvailable()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Started without a display and without arguments, the program has nothing to
        // do and ends at once: a user who expected a window learns why.
        if (argc < 2) std::fputs(texts(editor::TextId::NoDisplayNotice).c_str(), stderr);
    }

    MoraPackApplication app(argc, argv);
    setApplicationTitle(qtext(texts, editor::TextId::ApplicationTitle));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/morapack.xpm")));
    const bool headless = QGuiApplication::platformName() == QLatin1String("offscreen");

    QtDialogSeam interactiveSeam;
    HeadlessDialogSeam headlessSeam;
    DialogSeam& seam = headless ? static_cast<DialogSeam&>(headlessSeam) : interactiveSeam;
    app.setSeam(&seam);

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    bool unsavedAtEnd = false;
    bool discarded = false;
    int status = 0;
    {
        MainWindow form(seam, arguments);
        app.useTexts(&form.editor().texts());
        if (headless) {
            // Nobody is there to go on working: once the command line is done the
            // program ends. Unsaved changes are reported and their staged files removed.
            QObject::connect(&form, &MainWindow::activationFinished, &form, [&form, &unsavedAtEnd] {
                unsavedAtEnd = form.editor().endUnattendedRun();
                form.close();
                QCoreApplication::quit();
            });
        }
        form.show();
        status = app.exec();
        discarded = form.editor().document().changesDiscarded();
        app.useTexts(nullptr);
    }
    // Scripts tell failure from success: an error box in a command-line run, or
    // changes of a command-line run left unsaved (thrown away at the save prompt, or
    // without a display), give status 1, whatever was saved before.
    if (editor::commandLineFailed(!arguments.isEmpty(), seam.errorCount(), discarded, unsavedAtEnd)) status = 1;
    return status;
}
