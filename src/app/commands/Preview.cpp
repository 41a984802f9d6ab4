// The Preview command: shows or hides the preview window beside the main window.

#include "app/MainForm.h"
#include "app/MemberListView.h"
#include "app/PreviewForm.h"

#include <QAction>

void TMainForm::Preview1Click() {
    if (!FPreview) {
        FPreview = new PreviewForm(
            *this, PreviewForm::Sources{members_, *ListBox1->selectionModel(), session_, [this] { return busy(); }},
            settings_.FPreviewPlace);
        connect(FPreview, &PreviewForm::visibilityChanged, this, [this](bool visible) {
            Preview2->setChecked(visible);
            Preview3->setChecked(visible);
        });
    }
    if (FPreview->isVisible()) {
        FPreview->hide();
    } else {
        FPreview->show();
        FPreview->raise();
    }
}
