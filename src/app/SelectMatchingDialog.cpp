/*
 * Lays out one line edit with OK and Cancel; the buttons merely end the dialog, and the text is
 * handed on unchecked, empty or not.
 */
#include "app/SelectMatchingDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/QtText.h"

SelectMatchingDialog::SelectMatchingDialog(QWidget* parent, const editor::Texts& texts, const QString& patterns)
    : QDialog(parent) {
    using editor::TextId;
    setObjectName(QStringLiteral("SelectMatchForm"));
    setWindowTitle(qtext(texts, TextId::SelectMatchingTitle));
    patternsLabel = new QLabel(qtext(texts, TextId::SelectMatchingLabel), this);
    patternsEdit = new QLineEdit(patterns, this);
    patternsEdit->setObjectName(QStringLiteral("Patterns1"));
    // The earlier patterns start selected, so typing replaces them at once.
    patternsEdit->selectAll();
    patternsLabel->setBuddy(patternsEdit);
    okButton = new QPushButton(qtext(texts, TextId::OkButton), this);
    okButton->setObjectName(QStringLiteral("OK1"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(qtext(texts, TextId::CancelButton), this);
    cancelButton->setObjectName(QStringLiteral("Cancel1"));
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Made without a parent; addLayout below gives it to the dialog's main layout, which then owns
    // it.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(patternsLabel);
    layout->addWidget(patternsEdit);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

// Gives the text as it stands even after Cancel, so the dialog's result tells whether to use it.
QString SelectMatchingDialog::patterns() const { return patternsEdit->text(); }
