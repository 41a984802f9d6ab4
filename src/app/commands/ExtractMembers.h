#pragma once
// Writing members out to files of their names in a folder, as Extract does: the same
// safe file names, the same question before an existing file is replaced, and the
// same report of what could not be written. Extract and dragging members out of the
// list share it.

#include <QString>

#include <string>
#include <vector>

#include "archive/failure.h"
#include "archive/member_extract.h"

class CommandProgress;
class MainWindow;

// What to do with a member whose file name is taken: ask (Extract), or write it beside
// under another name without asking (a drag, during which no question may come).
enum class NameClash { Ask, AnotherName };

// Writes the records (of the open archive's table) into `folder` (with its trailing
// "/"), stepping `progress` before each and during each copy, so the window repaints
// and Cancel works also inside one large member. Stops at Cancel (of the progress or
// of the question): the report says so.
archive::ExtractReport extractRecords(MainWindow& form, const std::vector<int>& records, const std::string& folder,
                                      CommandProgress& progress, NameClash clash);

// The text of the error box that lists the members that could not be written.
QString extractFailureList(const std::vector<archive::ExtractReport::Failed>& failed);
