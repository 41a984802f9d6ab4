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

const char* const kUsage =
    "Usage: morapack [/a] [/d] [ARCHIVE.tbl | ARCHIVE.pp | FILE | MEMBER]...\n"
    "\n"
    "Edits the asset archives of the game Orvik (ARCHIVE.tbl with its pack ARCHIVE.pp) in a\n"
    "window. The arguments are worked through once, in order, when the window first shows:\n"
    "\n"
    "  ARCHIVE.tbl, ARCHIVE.pp  opens the archive when none is open; names the archive to\n"
    "                           save when it does not exist yet; saves and closes the open\n"
    "                           archive under that name when one is open\n"
    "  FILE                     adds the file (the start, or after /a)\n"
    "  MEMBER                   after /d: deletes the member of that name\n"
    "  /a, /d                   what plain arguments do from here on: add, delete\n"
    "\n"
    "With an archive saved under a name the program ends. Without a display (no DISPLAY\n"
    "or WAYLAND_DISPLAY) it always ends once the arguments are done, writes its messages to\n"
    "standard error, and exits with status 1 when anything failed, an argument named no\n"
    "file (or no member), or changes were left unsaved; otherwise 0.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the program's version\n"
    "\n"
    "morapack-tool works on the same archives from scripts. See morapack(1).\n";

// "--help" or "--version" as the first argument: answered on standard output, and the
// program ends, with or without a display.
bool answeredAlone(int argc, char** argv) {
    if (argc < 2) return false;
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        std::fputs(kUsage, stdout);
        return true;
    }
    if (first == "--version") {
        std::printf("morapack %s\n", morapack::kVersion);
        return true;
    }
    return false;
}

// Flushes standard output; a text lost on the way (a full disk, a closed pipe) is told
// on standard error, and the run fails.
bool finishStandardOutput() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::fprintf(stderr, "morapack: cannot write to standard output: %s\n", std::strerror(errno));
    return false;
}

// Said when the program was started without a display and without arguments: it then
// has nothing to do and ends at once, and a user who expected a window learns why.
const char* const kNoDisplayNotice =
    "morapack: no display (DISPLAY and WAYLAND_DISPLAY are unset) and no arguments, so nothing was done: "
    "start it in a desktop session for the window, or give it a command line (morapack --help)\n";

bool displayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
    if (answeredAlone(argc, argv)) return finishStandardOutput() ? 0 : 1;
    qtHandler = qInstallMessageHandler(dropRuntimeDirNotice);
    if (!std::getenv("QT_QPA_PLATFORM") && !displayAvailable()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (argc < 2) std::fputs(kNoDisplayNotice, stderr);
    }

    MoraPackApplication app(argc, argv);
    setApplicationTitle(QStringLiteral("MoraPack v.0.99"));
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
        if (headless) {
            // Nobody is there to go on working: once the command line is done the
            // program ends. Unsaved changes are reported and their staged files removed.
            QObject::connect(&form, &MainWindow::activationFinished, &form, [&form, &unsavedAtEnd] {
                unsavedAtEnd = form.endUnattendedRun();
                QCoreApplication::quit();
            });
        }
        form.show();
        status = app.exec();
        discarded = form.changesDiscarded();
    }
    // Scripts tell failure from success: an error box in a command-line run, or
    // changes of a command-line run left unsaved (thrown away at the save prompt, or
    // without a display), give status 1, whatever was saved before.
    if ((!arguments.isEmpty() && (seam.errorCount() > 0 || discarded)) || unsavedAtEnd) status = 1;
    return status;
}
