#pragma once
// The program folder: where the window and morapack-tool keep the settings file and
// stage files, one rule for both so that they share one of each.

#include <string>

namespace platform {

// With a trailing "/": $MORAPACK_HOME when set; otherwise `ownFolder` (the folder of
// the running program) when it is writable; otherwise $XDG_DATA_HOME/morapack/
// (default ~/.local/share/morapack/). Nothing is created here.
std::string programFolder(const std::string& ownFolder);

// The full path of the running program's file ("" when it cannot be told).
std::string runningProgramPath();
// The running program's process id, which names its private temporary files.
unsigned long processId();

}  // namespace platform
