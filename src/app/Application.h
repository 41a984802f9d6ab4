#pragma once
// The application object: an exception that escapes an event handler is shown in an
// error box and the program goes on.

#include <QApplication>

class DialogSeam;

namespace editor {
class Texts;
}

// The application's title: the main window's caption, and the title of the box that
// shows an exception no handler caught. Kept on the application object (not as Qt's
// application display name, which Qt would append to every window's title).
void setApplicationTitle(const QString& title);
QString applicationTitle();

class MoraPackApplication : public QApplication {
public:
    MoraPackApplication(int& argc, char** argv);
    void setSeam(DialogSeam* seam) { seam_ = seam; }
    // The texts the box of an exception speaks (the editor's, in the window's language).
    void useTexts(const editor::Texts* texts) { texts_ = texts; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    DialogSeam* seam_ = nullptr;
    const editor::Texts* texts_ = nullptr;
};
