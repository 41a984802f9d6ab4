#pragma once
// Member names as the window shows them.

#include <QString>

#include <string>

#include "platform/cp932.h"
#include "platform/paths.h"

// The shown text of a member name's raw CP932 bytes.
inline QString shownName(const std::string& bytes) { return QString::fromStdString(platform::cp932ToUtf8(bytes)); }
