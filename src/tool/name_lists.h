#pragma once
// The lists of -T: files to add, or members to extract or delete, one a line, in the
// encodings such lists come in. `ls > list` and `find > list` on Linux write a file's
// name as its bytes (UTF-8, or CP932 where unzip left a Japanese name so); Notepad
// writes UTF-8, with or without a byte-order mark, or "ANSI" (CP932 on a Japanese
// Windows); Windows PowerShell 5.1's ">" writes UTF-16 with a mark.

#include <optional>
#include <string>
#include <vector>

#include "tool/options.h"

namespace tool {

struct ListLine {
    std::string text;        // the line as UTF-8
    std::string bytes;       // the line's bytes as they stand in the list
    bool fromCp932 = false;  // the line was read as CP932 (and `text` decoded from it)
};

struct NameList {
    std::vector<ListLine> lines;   // the lines that are not empty, in order
    std::optional<Message> problem;  // why a line is no text, naming it (none when all are)
};

// The lines of a list's bytes. Lines end at LF, CR LF or a lone CR (no line keeps a
// CR: a list written on Windows, or converted twice, names no file or member with one
// at its end). A list that begins with a byte-order mark is read in the mark's
// encoding (UTF-8, UTF-16 either way round); in one without, each line is UTF-8 or
// CP932 by platform::readsAsUtf8 (one list from `ls` may hold both kinds of name).
// A line that is no text in its encoding (or holds a NUL) is the list's problem.
NameList parseNameList(const std::string& bytes);

// The file a line of an add or create list names: the line's text; but a line read
// as CP932 whose text names no file while its very bytes do (on Linux, a file whose
// name unzip left in CP932) names that file.
std::string fileOfListLine(const ListLine& line);

// Appends the lines of the -T lists to the arguments, files for add and create,
// members for extract and delete. False, after saying why, when a list cannot be
// read or a line of it is no text.
bool readNameLists(const editor::Texts& texts, Options& options);

}  // namespace tool
