// Select matching: every member whose name matches one of the user's wildcard
// patterns joins the selection. The whole new selection is made in one pass and set
// at once, so 100,000 lines take no longer than Select all.

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

#include "app/DialogSeam.h"
#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "archive/member_name_set.h"
#include "platform/name_fold.h"
#include "app/commands/Selection.h"
#include "app/commands/NamePattern.h"
#include "app/commands/SelectMatchForm.h"

QStringList parseNamePatterns(const QString& text) {
    QStringList patterns;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const QString pattern = part.trimmed();
        // The matcher compares characters exactly, so case must be folded before a pattern reaches
        // it.
        if (!pattern.isEmpty()) patterns << QString::fromStdString(platform::foldCase(pattern.toStdString()));
    }
    return patterns;
}

// The pattern must cover the whole name. With "a*b" on "acbb", the star first takes nothing, then
// "c", then "cb", each time the rest fails, until the last "b" ends both.
bool matchesNamePattern(QStringView name, QStringView pattern) {
    // The usual greedy match with one step back to the last "*": linear for the
    // patterns people type, never exponential.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        // A "*" in the pattern is kept out of the literal comparison, so it acts as a wildcard
        // even where the name itself holds a "*".
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || (pattern[p] != QLatin1Char('*') && pattern[p] == name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            // The last star takes one more character and the rest of the pattern starts over
            // behind it.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*')) ++p;
    // Pattern left over after trailing stars means the name was too short: "abc?" fails on "abc".
    return p == pattern.size();
}

SelectMatchDialog::SelectMatchDialog(QWidget* parent, const QString& patterns) : QDialog(parent) {
    setObjectName(QStringLiteral("SelectMatchForm"));
    setWindowTitle(QStringLiteral("Select Matching"));
    Label1 = new QLabel(QStringLiteral("Names matching (* any, ? one character; several separated by \";\"):"), this);
    Patterns1 = new QLineEdit(patterns, this);
    Patterns1->setObjectName(QStringLiteral("Patterns1"));
    Patterns1->selectAll();
    Label1->setBuddy(Patterns1);
    OK1 = new QPushButton(QStringLiteral("OK"), this);
    OK1->setObjectName(QStringLiteral("OK1"));
    // Enter in the pattern line then accepts the dialog.
    OK1->setDefault(true);
    Cancel1 = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel1->setObjectName(QStringLiteral("Cancel1"));
    connect(OK1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel1, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OK1);
    buttons->addWidget(Cancel1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Patterns1);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

QString SelectMatchDialog::patterns() const { return Patterns1->text(); }

void MainWindow::selectMatching() {
    if (!document_.hasMembers() || !seam().interactive()) return;
    QString typed;
    {
        SelectMatchDialog form(this, matchPatterns_);
        if (form.exec() != QDialog::Accepted) return;
        typed = form.patterns();
    }
    // Remembered only after OK, but before parsing, so even a text without a usable pattern is
    // shown again next time.
    matchPatterns_ = typed;
    const QStringList patterns = parseNamePatterns(typed);
    if (patterns.isEmpty()) return;

    // Lines already selected stay so.
    std::vector<bool> marks = selectedLineMarks(*ListBox1);
    for (int row = 0; row < members_.memberCount(); ++row) {
        if (marks[std::size_t(row)]) continue;
        const QString name = QString::fromStdString(archive::nameKey(lineBytes(row)));
        for (const QString& pattern : patterns) {
            if (matchesNamePattern(name, pattern)) {
                marks[std::size_t(row)] = true;
                break;
            }
        }
    }
    // The marks hold the earlier selection as well, because this call replaces the whole
    // selection.
    replaceLineSelection(*ListBox1, marks);
    // The list's signals are blocked during the replacement, so the count is refreshed here.
    showSelectionCount();
}
