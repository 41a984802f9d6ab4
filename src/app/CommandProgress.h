#pragma once
// The progress dialog of a long command (add, save, extract): a bar and a Cancel
// button that appear only once the command has worked for a while, so quick commands
// never flash a window.
//
// The delay counts working time only: while the command waits for the user (a
// question, the replace dialog) its clock stands still, so the dialog never pops up
// over a question that is being read. The dialog is shown between two steps. Its bar
// counts what the command counts (bytes and files, editor/progress.h), scaled to the
// bar's range.

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <memory>

#include "editor/progress.h"

class QProgressDialog;
class QWidget;

class CommandProgress : public editor::Progress {
public:
    // `total`: what the command counts when it is done. `delayMs`: working time
    // before the dialog appears. `cancelText`: its button's caption.
    CommandProgress(QWidget* parent, const QString& title, std::uint64_t total, int delayMs,
                    const QString& cancelText);
    ~CommandProgress() override;
    CommandProgress(const CommandProgress&) = delete;
    CommandProgress& operator=(const CommandProgress&) = delete;

    // `done` of the total are finished: shows the dialog when its time has come,
    // updates it now and then, and lets pending events run (the window repaints; of
    // the user's input only the dialog's gets through: Cancel, Escape). False once
    // Cancel was pressed.
    bool step(std::uint64_t done) override;
    bool step(std::uint64_t done, const std::string& label) override;
    void pause() override;
    void resume() override;
    bool cancelled() const;
    // The dialog while it is showing (questions go over it), else the parent.
    QWidget* questionParent() const;

    // While one exists, the command waits for the user: that time does not count
    // toward the delay. `progress` may be null.
    class Pause {
    public:
        explicit Pause(CommandProgress* progress) : progress_(progress) {
            if (progress_) progress_->pause();
        }
        ~Pause() {
            if (progress_) progress_->resume();
        }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        CommandProgress* progress_;
    };

private:
    bool stepWith(std::uint64_t done, const QString& label);

    class Dialog;
    QWidget* parent_;
    std::unique_ptr<Dialog> dialog_;
    std::uint64_t total_;
    int delayMs_;
    QElapsedTimer clock_;
    QElapsedTimer sinceUpdate_;
    QElapsedTimer waiting_;
    qint64 pausedMs_ = 0;
    int pauses_ = 0;  // pauses in effect: the dialog is not shown meanwhile
};
