#pragma once
// Reading a C stream to its end, for both systems' standard_io.cpp.

#include <cstdio>
#include <string>

namespace platform {

// Reads `stream` to its end into `contents`. Returns 0, or the errno of the failed read
// (EIO when the library set none); `contents` is then empty.
int readToEnd(std::FILE* stream, std::string& contents);

}  // namespace platform
