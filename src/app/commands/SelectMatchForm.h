#pragma once
// The dialog of Select matching: one line for the wildcard patterns.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class SelectMatchDialog : public QDialog {
    Q_OBJECT

public:
    // `patterns`: the text shown at first (the last one used in this run).
    SelectMatchDialog(QWidget* parent, const QString& patterns);

    QString patterns() const;

    QLabel* Label1 = nullptr;
    QLineEdit* Patterns1 = nullptr;
    QPushButton* OK1 = nullptr;
    QPushButton* Cancel1 = nullptr;
};
