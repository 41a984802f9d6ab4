/*
 * Keeps the window title as a dynamic property on the application object, and wraps event delivery
 * so that a std::exception leaving a handler ends in a box under that title.
 */
#include "app/Application.h"

#include <new>

#include "app/DialogSeam.h"
#include "editor/language.h"
#include "editor/texts.h"

namespace {
const char* const kTitleProperty = "morapackTitle";
}

// Does nothing before the application object exists; applicationTitle() then returns an empty
// string.
void setApplicationTitle(const QString& title) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->setProperty(kTitleProperty, title);
}

QString applicationTitle() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app ? app->property(kTitleProperty).toString() : QString();
}

MoraPackApplication::MoraPackApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool MoraPackApplication::notify(QObject* receiver, QEvent* event) {
    QString text;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so it must be caught first, or what() would
        // replace this text.
        const editor::Texts shown = texts_ ? *texts_ : editor::Texts(editor::languageOfSystem(editor::kWindowLanguageUnnamed));
        text = QString::fromStdString(shown.failureText(archive::ErrorCode::OutOfMemory));
    } catch (const std::exception& error) {
        text = QString::fromUtf8(error.what());
    }
    if (seam_)
        seam_->messageBox(nullptr, text, applicationTitle(), DialogSeam::Icon::Error, DialogSeam::Buttons::Ok);
    // Reached only after a caught exception: the event counts as unhandled.
    return false;
}
