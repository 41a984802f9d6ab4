#pragma once
// The application object: an exception that escapes an event handler is shown in an
// error box and the program goes on.

#include <QApplication>

class DialogSeam;

class MoraPackApplication : public QApplication {
public:
    MoraPackApplication(int& argc, char** argv);
    void setSeam(DialogSeam* seam) { seam_ = seam; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    DialogSeam* seam_ = nullptr;
};
