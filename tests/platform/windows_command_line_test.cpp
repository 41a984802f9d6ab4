/*
 * Checks how one Windows command line is split into the program's arguments. Three tables feed a
 * single helper: the usual quoting rules, the case where a backslash before a closing quote is
 * kept as part of a folder name, and the neighbouring cases where the same two characters still
 * mean a literal quote. The last two tables mark the two sides of one boundary, so a change to the
 * splitter has to satisfy both.
 */
#include "platform/windows_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

// The strings are C++ literals, so each backslash and quote in them is escaped once more than on
// the real command line.
struct LineCase {
    const char* what;
    std::string line;     // the whole command line, the program's name first
    Arguments arguments;  // what the program gets, its name first
};

// The usual rules: these are what CommandLineToArgvW gives for the same lines.
const LineCase kUsualRules[] = {
    {"blanks separate", "prog a  b\tc", {"prog", "a", "b", "c"}},
    {"trailing blanks", "prog a \t ", {"prog", "a"}},
    {"no argument", "prog", {"prog"}},
    {"a quoted blank", "prog \"a b\" c", {"prog", "a b", "c"}},
    {"quotes inside a word", "prog x\"y z\"w v", {"prog", "xy zw", "v"}},
    {"an empty argument", "prog \"\" x", {"prog", "", "x"}},
    {"a quote never closed", "prog \"ab c", {"prog", "ab c"}},
    {"backslashes stand alone", "prog C:\\out\\a.bmp \\\\server\\share", {"prog", "C:\\out\\a.bmp", "\\\\server\\share"}},
    {"an escaped quote", "prog a\\\"b", {"prog", "a\"b"}},
    {"two backslashes and a quote", "prog a\\\\\"b c\"", {"prog", "a\\b c"}},
    {"three backslashes and a quote", "prog a\\\\\\\"b", {"prog", "a\\\"b"}},
    {"an escaped quote inside a quoted part", "prog \"say \\\"hi\\\"!\"", {"prog", "say \"hi\"!"}},
    {"a doubled quote in a quoted part ends it", "prog \"a\"\"b\" c", {"prog", "a\"b c"}},
    {"a doubled quote then a blank", "prog \"a\"\" b", {"prog", "a\"", "b"}},
    {"quotes around quotes", "prog \"\"\"a\"\"\"", {"prog", "\"a\""}},
    {"an even run before the closing quote", "prog \"C:\\out dir\\\\\" x", {"prog", "C:\\out dir\\", "x"}},
    {"the quoted program name", "\"C:\\Program Files\\m\\morapack-tool.exe\" list a.tbl",
     {"C:\\Program Files\\m\\morapack-tool.exe", "list", "a.tbl"}},
    {"the program name ends at its closing quote", "\"prog\"x y", {"prog", "x", "y"}},
    {"no escapes in the program name", "p\\\"q a", {"p\\\"q", "a"}},
    {"Japanese text", "prog \"新しい フォルダ\\02!草.bmp\" 書庫.tbl", {"prog", "新しい フォルダ\\02!草.bmp", "書庫.tbl"}},
};

// The folder a cmd or Windows PowerShell user types with its closing backslash.
const LineCase kClosingBackslash[] = {
    {"at the end of the line", "prog extract a.tbl -C \"C:\\work\\out dir\\\"",
     {"prog", "extract", "a.tbl", "-C", "C:\\work\\out dir\\"}},
    {"before more arguments", "prog extract a.tbl -C \"C:\\work\\out dir\\\" a.bmp b.bmp",
     {"prog", "extract", "a.tbl", "-C", "C:\\work\\out dir\\", "a.bmp", "b.bmp"}},
    {"before a tab", "prog \"C:\\\"\tx", {"prog", "C:\\", "x"}},
    {"a drive's root", "prog -C \"D:\\\"", {"prog", "-C", "D:\\"}},
    {"after a run of backslashes", "prog \"a\\\\\\\" b", {"prog", "a\\\\", "b"}},
    {"a quoted part inside a word", "prog --directory=\"C:\\out dir\\\"", {"prog", "--directory=C:\\out dir\\"}},
};

// Where \" is still an escaped quote: it does not end a quoted part.
const LineCase kStillEscaped[] = {
    {"before a letter", "prog \"a\\\"b\"", {"prog", "a\"b"}},
    {"outside quotes, before a blank", "prog a\\\" b", {"prog", "a\"", "b"}},
    {"before another quote", "prog \"a\\\"\" b", {"prog", "a\"", "b"}},
};

// The message carries the row's name and its line, since the failure is reported here and not at
// the table.
void expectSplits(const LineCase& c) {
    EXPECT_EQ(platform::splitWindowsCommandLine(c.line), c.arguments) << c.what << ": " << c.line;
}

TEST(WindowsCommandLine, FollowsTheUsualRules) {
    for (const LineCase& c : kUsualRules) expectSplits(c);
}

TEST(WindowsCommandLine, AQuotedPartEndingInABackslashKeepsIt) {
    for (const LineCase& c : kClosingBackslash) expectSplits(c);
}

// What follows the quote and whether a quoted part is open decide the reading: "a\"b" gives a"b
// because a letter follows, and a\" b gives a" and b because no quoted part is open.
TEST(WindowsCommandLine, AnEscapedQuoteElsewhereStaysAQuote) {
    for (const LineCase& c : kStillEscaped) expectSplits(c);
}

}  // namespace
