#pragma once
// The command line of morapack-tool:
//   morapack-tool [OPTIONS] COMMAND TABLE [ARGUMENTS...]
// Options may stand anywhere; "--" ends them, so names that begin with "-" can follow.
// Short options may be bundled as getopt bundles them ("-vO", "-vCout", "-vT list").

#include <optional>
#include <string>
#include <vector>

#include "archive/codec.h"
#include "editor/texts.h"

namespace tool {

enum class ListFormat { Tsv, Csv, Json };

struct Options {
    std::string command;             // "list", "extract", ...; "" with --help alone
    std::string table;               // the table file argument as given
    std::vector<std::string> args;   // the arguments after the table
    bool help = false;
    bool version = false;
    ListFormat format = ListFormat::Tsv;  // list: --format, --csv
    bool noReplace = false;          // add
    bool overwrite = false;          // extract
    bool toStdout = false;           // extract: -O
    bool verbose = false;            // -v: a line per member handled
    bool quiet = false;              // -q: no progress line
    std::optional<std::string> folder;         // extract: -C DIR
    // -T FILE: files holding more arguments, one a line, in the order given ("-" is
    // standard input).
    std::vector<std::string> nameLists;
    std::optional<archive::MaskCodes> codes;   // --codes L B
    std::optional<editor::Language> language;  // --lang
};

// A text of the catalogue with its arguments, said once the run knows its language.
struct Message {
    editor::TextId id;
    std::vector<std::string> arguments;
};

struct ParseResult {
    Options options;
    std::optional<Message> error;  // a usage error; none when the command line is good
};

ParseResult parseCommandLine(const std::vector<std::string>& arguments);

// A 32-bit code: decimal, or hexadecimal after "0x"/"0X".
std::optional<std::uint32_t> parseCode(const std::string& text);

}  // namespace tool
