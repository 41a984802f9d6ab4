#pragma once
// The application object: an exception that escapes an event handler is shown in an
// error box and the program goes on.

#include <QApplication>

class DialogSeam;

// The application's title: the main window's caption, and the title of the box that
// shows an exception no handler caught. Kept on the application object (not as Qt's
// application display name, which Qt would append to every window's title).
void setApplicationTitle(const QString& title);
QString applicationTitle();

class MoraPackApplication : public QApplication {
public:
    MoraPackApplication(int& argc, char** argv);
    void setSeam(DialogSeam* seam) { seam_ = seam; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    DialogSeam* seam_ = nullptr;
};
