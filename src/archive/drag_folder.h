#pragma once
// The private folders that members dragged out of the window are written to before a
// file manager copies them: one per drag, inside the staging folder, named so that
// only a run of the program makes them, and removed by it again (a killed run's are
// removed by the next run that starts alone, with the staged files).

#include <string>

namespace archive {

// Creates a new private folder for one drag in `stagingFolder` (made when missing).
// Returns its path with a trailing "/", or "" with `error` set to the errno.
std::string createDragFolder(const std::string& stagingFolder, int& error);

// A folder name that createDragFolder makes: "Drag." + process id + "." + number.
bool isDragFolderName(const std::string& name);

}  // namespace archive
