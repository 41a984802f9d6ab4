#include "tool/options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace tool {

const char* const kUsage =
    "Usage: morapack-tool [OPTIONS] COMMAND TABLE.tbl [ARGUMENTS...]\n"
    "\n"
    "Works on MoraPack archives (TABLE.tbl with its pack TABLE.pp) without a window.\n"
    "A TABLE.pp argument names the archive of TABLE.tbl.\n"
    "\n"
    "Commands:\n"
    "  list T.tbl [--csv]             one member a line: name, offset, length (tab-separated);\n"
    "                                 --csv writes the WendoEdit list format instead\n"
    "                                 (name,offset,length,tablefile with CR LF, names in CP932)\n"
    "  extract T.tbl [MEMBER...] [-C DIR] [--overwrite]\n"
    "                                 writes the members (all when none is named) to files\n"
    "                                 of their names in DIR (default: the current folder);\n"
    "                                 existing files are kept unless --overwrite is given\n"
    "  add T.tbl FILE... [--no-replace]\n"
    "                                 adds files as members; a member of the same name is\n"
    "                                 replaced unless --no-replace is given\n"
    "  delete T.tbl MEMBER...         removes members\n"
    "  rename T.tbl OLD NEW           renames a member\n"
    "  verify T.tbl                   checks the table and that every member lies inside\n"
    "                                 the pack; lists each problem\n"
    "  create T.tbl [FILE...]         makes a new archive from the files\n"
    "\n"
    "A file's member name is its file name, only the text after the first \"!\" when it\n"
    "has one (01!tex.bmp gives tex.bmp), at most 63 bytes of Shift-JIS (CP932).\n"
    "MEMBER names are written as `list` shows them.\n"
    "\n"
    "Options:\n"
    "  --codes L B     the mask codes (decimal, or hexadecimal with 0x) instead of\n"
    "                  those of the settings file\n"
    "  -C DIR          extract into DIR (created when missing)\n"
    "  --csv           list in the WendoEdit list format\n"
    "  --no-replace    add: keep existing members of the same name\n"
    "  --overwrite     extract: replace existing files\n"
    "  --help          this text\n"
    "  --              ends the options\n"
    "\n"
    "The mask codes and ring positions come from morapack.ini in $MORAPACK_HOME, else in\n"
    "the program's folder when it is writable, else in $XDG_DATA_HOME/morapack/; added\n"
    "files are staged in the folder Temp/ there. Saves go through temporary files and\n"
    "replace the pair only when both are complete.\n"
    "\n"
    "Exit status:\n"
    "  0  done (verify: no problem found)\n"
    "  1  failed: a line on standard error says which file and why (verify: the\n"
    "     problems are listed on standard output); an archive is changed either\n"
    "     completely or not at all\n"
    "  2  bad usage: an unknown command or option, or missing or extra arguments\n";

std::optional<std::uint32_t> parseCode(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    for (char c : digits) {
        const bool ok = hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
        if (!ok) return std::nullopt;
    }
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    if (errno == ERANGE || value > 0xFFFFFFFFull) return std::nullopt;
    return std::uint32_t(value);
}

namespace {

struct CommandRule {
    const char* name;
    std::size_t minArgs;      // after the table
    std::size_t maxArgs;      // ditto; SIZE_MAX for any number
    bool csv, noReplace, overwrite, folder;
};

constexpr std::size_t kAny = std::size_t(-1);

const CommandRule kRules[] = {
    {"list", 0, 0, true, false, false, false},
    {"extract", 0, kAny, false, false, true, true},
    {"add", 1, kAny, false, true, false, false},
    {"delete", 1, kAny, false, false, false, false},
    {"rename", 2, 2, false, false, false, false},
    {"verify", 0, 0, false, false, false, false},
    {"create", 0, kAny, false, false, false, false},
};

}  // namespace

ParseResult parseCommandLine(const std::vector<std::string>& arguments) {
    ParseResult result;
    Options& o = result.options;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    auto fail = [&result](std::string message) {
        if (result.error.empty()) result.error = std::move(message);
    };

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            positional.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--csv") {
            o.csv = true;
        } else if (a == "--no-replace") {
            o.noReplace = true;
        } else if (a == "--overwrite") {
            o.overwrite = true;
        } else if (a == "-C" || a == "--directory") {
            if (i + 1 >= arguments.size()) fail(a + " needs a folder");
            else o.folder = arguments[++i];
        } else if (a.compare(0, 2, "-C") == 0) {
            o.folder = a.substr(2);
        } else if (a.compare(0, 12, "--directory=") == 0) {
            o.folder = a.substr(12);
        } else if (a == "--codes") {
            if (i + 2 >= arguments.size()) {
                fail("--codes needs two codes, L and B");
                i = arguments.size();
                continue;
            }
            const auto length = parseCode(arguments[i + 1]);
            const auto body = parseCode(arguments[i + 2]);
            if (!length) fail("--codes: not a 32-bit code: " + arguments[i + 1]);
            if (!body) fail("--codes: not a 32-bit code: " + arguments[i + 2]);
            if (length && body) o.codes = archive::MaskCodes{*length, *body};
            i += 2;
        } else {
            fail("unknown option " + a);
        }
    }
    if (o.help || !result.error.empty()) return result;

    if (positional.empty()) {
        fail("no command given");
        return result;
    }
    o.command = positional[0];
    const CommandRule* rule = nullptr;
    for (const CommandRule& r : kRules)
        if (o.command == r.name) rule = &r;
    if (!rule) {
        fail("unknown command " + o.command);
        return result;
    }
    if (positional.size() < 2) {
        fail(o.command + ": no table file given");
        return result;
    }
    o.table = positional[1];
    o.args.assign(positional.begin() + 2, positional.end());
    if (o.args.size() < rule->minArgs) {
        fail(o.command + ": too few arguments");
    } else if (rule->maxArgs != kAny && o.args.size() > rule->maxArgs) {
        fail(o.command + ": too many arguments");
    }
    if (o.csv && !rule->csv) fail("--csv applies to list only");
    if (o.noReplace && !rule->noReplace) fail("--no-replace applies to add only");
    if (o.overwrite && !rule->overwrite) fail("--overwrite applies to extract only");
    if (o.folder && !rule->folder) fail("-C applies to extract only");
    if (o.folder && o.folder->empty()) fail("-C needs a folder");
    if (o.table.empty()) fail(o.command + ": the table file name is empty");
    return result;
}

}  // namespace tool
