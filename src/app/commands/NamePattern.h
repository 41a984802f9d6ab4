#pragma once
// Wildcard patterns over member names as the list shows them: "*" stands for any run
// of characters (none included), "?" for exactly one; every other character stands
// for itself. Letter case does not count, as in the list's own order.

#include <QString>
#include <QStringList>
#include <QStringView>

// The patterns of a text the user typed: split at ";", blanks around each dropped,
// empty ones left out, each in case-folded form.
QStringList parseNamePatterns(const QString& text);

// `name` (case-folded) matches `pattern` (one of parseNamePatterns) as a whole.
bool matchesNamePattern(QStringView name, QStringView pattern);
