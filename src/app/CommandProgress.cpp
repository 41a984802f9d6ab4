#include "app/CommandProgress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>

#include <algorithm>
#include <limits>

namespace {

// Between two updates of the dialog and the event loop: often enough for a smooth bar
// and a prompt Cancel, rarely enough that thousands of small steps do not pay for an
// event loop pass each.
constexpr qint64 kUpdateIntervalMs = 30;
// The bar's range for a total larger than this (gigabytes of bytes do not fit an int).
constexpr std::uint64_t kBarRange = 10000;

int barRange(std::uint64_t total) { return int(std::min(total, kBarRange)); }

}  // namespace

// The dialog's own timer would show it during a question; this one is shown by
// CommandProgress alone.
class CommandProgress::Dialog : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;
    using QProgressDialog::forceShow;
};

CommandProgress::CommandProgress(QWidget* parent, const QString& title, std::uint64_t total, int delayMs,
                                 const QString& cancelText)
    : parent_(parent),
      dialog_(std::make_unique<Dialog>(QString(), cancelText, 0, barRange(total), parent)),
      total_(total),
      delayMs_(delayMs) {
    dialog_->setWindowTitle(title);
    // Wide enough that a window manager's title bar shows the whole title beside its
    // buttons, not "ファイ… aPack".
    constexpr int kTitleBarButtons = 120;
    dialog_->setMinimumWidth(
        std::max(dialog_->sizeHint().width(), dialog_->fontMetrics().horizontalAdvance(title) + kTitleBarButtons));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(std::numeric_limits<int>::max());
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->setValue(0);
    clock_.start();
}

CommandProgress::~CommandProgress() { dialog_->close(); }

bool CommandProgress::step(std::uint64_t done) { return stepWith(done, QString()); }

bool CommandProgress::step(std::uint64_t done, const std::string& label) {
    return stepWith(done, QString::fromStdString(label));
}

bool CommandProgress::stepWith(std::uint64_t done, const QString& label) {
    if (dialog_->wasCanceled()) return false;
    const bool due = !dialog_->isVisible() && pauses_ == 0 && clock_.elapsed() - pausedMs_ >= delayMs_;
    // The first step always runs the event loop; later ones at most every interval.
    if (!due && sinceUpdate_.isValid() && sinceUpdate_.elapsed() < kUpdateIntervalMs) return true;
    sinceUpdate_.start();
    if (due) dialog_->forceShow();
    if (!label.isNull()) dialog_->setLabelText(label);
    done = std::min(done, total_);
    const int range = barRange(total_);
    const int value = total_ == 0 ? 0 : int(double(done) / double(total_) * range);
    dialog_->setValue(value);
    // While the dialog shows, it takes the user's input (Cancel, Escape) and the
    // window it is modal to takes none, also when the bar has not moved; before, no
    // click or key may start another command.
    QCoreApplication::processEvents(dialog_->isVisible() ? QEventLoop::AllEvents
                                                         : QEventLoop::ExcludeUserInputEvents);
    return !dialog_->wasCanceled();
}

bool CommandProgress::cancelled() const { return dialog_->wasCanceled(); }

QWidget* CommandProgress::questionParent() const {
    return dialog_->isVisible() ? static_cast<QWidget*>(dialog_.get()) : parent_;
}

void CommandProgress::pause() {
    if (pauses_++ == 0) waiting_.start();
}

void CommandProgress::resume() {
    // Nested pauses: the outermost one covers the others' time.
    if (--pauses_ == 0) pausedMs_ += waiting_.elapsed();
}
