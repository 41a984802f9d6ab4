#pragma once
// Writing members out to files of their names in a folder, as Extract does: the same
// safe file names, the same question before an existing file is replaced, and the
// same report of what could not be written. Extract and dragging members out of the
// list share it.

#include <QString>

#include <string>
#include <vector>

#include "archive/failure.h"

class CommandProgress;
class TMainForm;

struct ExtractFailed {
    std::string name;  // the member's CP932 name
    archive::Failure failure;
};

// Writes the records (of the open archive's table) into `folder` (with its trailing
// "/"), stepping `progress` before each. Stops at Cancel (of the progress or of the
// question); returns the members that could not be written.
std::vector<ExtractFailed> extractRecords(TMainForm& form, const std::vector<int>& records, const std::string& folder,
                                          CommandProgress& progress);

// The text of the error box that lists them.
QString extractFailureList(const std::vector<ExtractFailed>& failed);
