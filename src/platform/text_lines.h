#pragma once
// Splitting a text file's bytes into lines, for the INI and registry readers.

#include <string>
#include <vector>

namespace platform {

// The lines of `data` without their line ends (LF or CR LF); a last line without a
// line end counts too.
std::vector<std::string> splitLines(const std::string& data);

}  // namespace platform
