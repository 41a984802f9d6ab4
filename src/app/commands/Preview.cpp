// The Preview command: shows or hides the preview window beside the main window.

#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "app/PreviewForm.h"

#include <QAction>

void MainWindow::togglePreview() {
    // Built on the first call only; later calls hide and show this same window, so the connection
    // below is made once.
    if (!preview_) {
        preview_ = new PreviewForm(
            *this, PreviewForm::Sources{members_, *ListBox1->selectionModel(), document_, [this] { return busy(); }},
            settings_.previewPlace);
        // The checked states follow the window's own signal, not this command, and connecting
        // before the first show() lets that one count too.
        connect(preview_, &PreviewForm::visibilityChanged, this, [this](bool visible) {
            Preview2->setChecked(visible);
            Preview3->setChecked(visible);
        });
    }
    if (preview_->isVisible()) {
        preview_->hide();
    } else {
        preview_->show();
        preview_->raise();
    }
}
