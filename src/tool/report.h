#pragma once
// What morapack-tool tells its user: names as text, and messages on standard error.

#include <string>

#include "archive/failure.h"

namespace tool {

enum ExitStatus { kOk = 0, kFailed = 1, kBadUsage = 2 };

// A member name (CP932 bytes) as text: decoded, bytes that are not CP932 as "\xNN",
// control characters (tab, line ends ...) as "\xNN" too, so one name stays one field
// of one line.
std::string displayName(const std::string& name);

// "morapack-tool: <message>" on standard error.
void printError(const std::string& message);
// The Japanese text of a core failure, as the window's box shows it, followed by the
// file concerned and the system's reason where the failure knows them.
std::string failureText(const archive::Failure& failure);

}  // namespace tool
