#pragma once
// The dialog of Select matching: one line for the wildcard patterns. What they select
// is the editor's (Editor::selectMatching).

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace editor {
class Texts;
}

class SelectMatchingDialog : public QDialog {
    Q_OBJECT

public:
    // `patterns`: the text shown at first (the last one used in this run).
    SelectMatchingDialog(QWidget* parent, const editor::Texts& texts, const QString& patterns);

    QString patterns() const;

    // The controls (object names: Patterns1, OK1, Cancel1).
    QLabel* patternsLabel = nullptr;
    QLineEdit* patternsEdit = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
