#include "app/Application.h"

#include <new>

#include "app/DialogSeam.h"
#include "archive/failure.h"

MoraPackApplication::MoraPackApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool MoraPackApplication::notify(QObject* receiver, QEvent* event) {
    QString text;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        text = QString::fromStdString(archive::textFor(archive::ErrorCode::OutOfMemory));
    } catch (const std::exception& error) {
        text = QString::fromUtf8(error.what());
    }
    if (seam_)
        seam_->messageBox(nullptr, text, applicationDisplayName(), DialogSeam::Icon::Error, DialogSeam::Buttons::Ok);
    return false;
}
