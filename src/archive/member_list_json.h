#pragma once
// The member list as JSON, for scripts that read it with a JSON parser rather than
// splitting lines: an array of {"name", "offset", "length"} objects in table order,
// with "raw" (the name's bytes in hex) for a name that is not valid Shift-JIS (CP932).

#include <string>

#include "archive/table.h"

namespace archive {

// `text` (UTF-8) as a JSON string, quotes included: '"' and '\' escaped, control
// characters (U+0000..U+001F and DEL) written as \b, \t, \n, \f, \r or \u00XX; every
// other character as it is, so the result is UTF-8 when `text` is.
std::string jsonString(const std::string& text);

// The members of `table` in table order, one object a line:
//   [
//     {"name": "a.bmp", "offset": 0, "length": 3390},
//     {"name": "b\\x81", "offset": 3390, "length": 2, "raw": "6281"}
//   ]
// The name is decoded from CP932 (platform::cp932ToUtf8: a byte that is no CP932 shows
// as the text \xNN, as `list` shows it), the offset and length are the record's. An
// empty table gives "[]".
std::string memberListJson(const TableImage& table);

}  // namespace archive
