#include "tool/options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace tool {

const char* const kUsage =
    "Usage: morapack-tool [OPTIONS] COMMAND TABLE.tbl [ARGUMENTS...]\n"
    "       morapack-tool --help | /? | --version\n"
    "\n"
    "Works on MoraPack archives (TABLE.tbl with its pack TABLE.pp) without a window.\n"
    "A TABLE.pp argument names the archive of TABLE.tbl.\n"
    "\n"
    "Commands:\n"
    "  list T.tbl [--format=FMT]      one member a line: name, offset, length (tab-separated);\n"
    "                                 --format=csv (or --csv) writes the WendoEdit list\n"
    "                                 format instead (name,offset,length,tablefile with\n"
    "                                 CR LF, names in CP932), --format=json a JSON array\n"
    "  extract T.tbl [MEMBER...] [-C DIR] [--overwrite] [-O]\n"
    "                                 writes the members (all when none is named) to files\n"
    "                                 of their names in DIR (default: the current folder);\n"
    "                                 existing files are kept unless --overwrite is given;\n"
    "                                 with -O their bytes go to standard output instead\n"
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
    "MEMBER names are written as `list` shows them (a backslash doubled) or as\n"
    "themselves. For extract and delete, * in a MEMBER stands for any run of\n"
    "characters and ? for one (letter case counts), so \"*.bmp\" names every BMP\n"
    "member; a member of exactly that name is taken alone.\n"
    "On Windows, * and ? in the file name of a FILE of add and create match files\n"
    "(letter case ignored), in the order of their names, as cmd's dir matches them.\n"
    "\n"
    "Options:\n"
    "  --codes L B     the mask codes (decimal, or hexadecimal with 0x) instead of\n"
    "                  those of the settings file\n"
    "  -C DIR, --directory DIR\n"
    "                  extract into DIR (created when missing)\n"
    "  --format=FMT    list as tsv (the default), csv or json\n"
    "  --csv           list in the WendoEdit list format (--format=csv)\n"
    "  --no-replace    add: keep existing members of the same name\n"
    "  --overwrite     extract: replace existing files\n"
    "  -O, --to-stdout extract: the members' bytes on standard output, one after the\n"
    "                  other, in the order named; no file is written\n"
    "  -T FILE, --files-from FILE\n"
    "                  add, create: more files to add, one a line; extract, delete:\n"
    "                  more MEMBER names (an empty FILE extracts nothing).\n"
    "                  \"-\" is standard input; lines end at LF, CR LF or CR, empty\n"
    "                  lines are skipped; UTF-8, UTF-16 (with a byte-order mark)\n"
    "                  or Shift-JIS; taken after the command line's\n"
    "  -v, --verbose   a line per member added, extracted, deleted or renamed, on\n"
    "                  standard output (with -O on standard error)\n"
    "  -q, --quiet     no progress line (drawn on standard error only when it is a\n"
    "                  terminal)\n"
    "  -h, --help, /?  this text\n"
    "  --version       the program's name and version\n"
    "  --              ends the options\n"
    "\n"
    // Where the settings file and the staging folder lie: each system's own rule (see
    // platform/program_folder.h).
#ifdef _WIN32
    "The mask codes and ring positions come from the settings file morapack.ini, and\n"
    "added files are staged in the folder Temp\\ beside it: in %MORAPACK_HOME% when\n"
    "that is set; else beside the program when a morapack.ini lies there (a portable\n"
    "copy); else in %LOCALAPPDATA%\\MoraPack\\.\n"
#else
    "The mask codes and ring positions come from the settings file morapack.ini, and\n"
    "added files are staged in the folder Temp/ beside it: in $MORAPACK_HOME when that\n"
    "is set; else beside the program when a morapack.ini lies there (a portable copy,\n"
    "such as the build folder); else the settings file in $XDG_CONFIG_HOME/morapack/\n"
    "(default ~/.config/morapack/) and Temp/ in $XDG_DATA_HOME/morapack/ (default\n"
    "~/.local/share/morapack/).\n"
#endif
    "Saves go through temporary files and replace the pair only when both are complete.\n"
    "\n"
    "Exit status:\n"
    "  0  done (verify: no problem found)\n"
    "  1  failed: a line on standard error says which file and why (verify: the\n"
    "     problems are listed on standard output); an archive is changed either\n"
    "     completely or not at all\n"
    "  2  bad usage: an unknown command or option, or missing or extra arguments\n"
    "  141 the program reading standard output stopped early (| head, | more): the\n"
    "      run ends there without a message, as SIGPIPE ends it on Linux\n";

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
    std::size_t minArgs;      // after the table (none with -T, whose lists may hold them)
    std::size_t maxArgs;      // ditto; SIZE_MAX for any number
    bool format, noReplace, overwrite, folder, toStdout, nameLists, verbose;
};

constexpr std::size_t kAny = std::size_t(-1);

const CommandRule kRules[] = {
    // name, min and max arguments, then: --format, --no-replace, --overwrite, -C, -O, -T, -v
    {"list", 0, 0, true, false, false, false, false, false, false},
    {"extract", 0, kAny, false, false, true, true, true, true, true},
    {"add", 1, kAny, false, true, false, false, false, true, true},
    {"delete", 1, kAny, false, false, false, false, false, true, true},
    {"rename", 2, 2, false, false, false, false, false, false, true},
    {"verify", 0, 0, false, false, false, false, false, false, false},
    {"create", 0, kAny, false, false, false, false, false, true, true},
};

std::optional<ListFormat> formatNamed(const std::string& name) {
    if (name == "tsv") return ListFormat::Tsv;
    if (name == "csv") return ListFormat::Csv;
    if (name == "json") return ListFormat::Json;
    return std::nullopt;
}

}  // namespace

ParseResult parseCommandLine(const std::vector<std::string>& arguments) {
    ParseResult result;
    Options& o = result.options;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    bool csv = false;                        // --csv
    std::optional<std::string> formatName;   // --format
    auto fail = [&result](std::string message) {
        if (result.error.empty()) result.error = std::move(message);
    };
    // The value of an option that takes one: what follows "=" (`attached`), else the
    // next argument. False when there is none.
    std::size_t i = 0;
    auto valueOf = [&](const std::optional<std::string>& attached, std::string& value) {
        if (attached) {
            value = *attached;
            return true;
        }
        if (i + 1 >= arguments.size()) return false;
        value = arguments[++i];
        return true;
    };
    auto addNameList = [&](const std::string& list) {
        if (list.empty()) fail("-T needs a file");
        else if (list == "-" && std::find(o.nameLists.begin(), o.nameLists.end(), "-") != o.nameLists.end())
            fail("-T -: standard input can be read only once");
        else o.nameLists.push_back(list);
    };

    for (; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // "/?" asks for help, as it does of every Windows program. No Windows path is
        // "/?"; on Linux it could only be a file "?" at the root of the file system.
        if (!optionsEnded && a == "/?") {
            o.help = true;
            continue;
        }
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            positional.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        if (a[1] != '-') {
            // Short options, bundled as getopt bundles them: -C and -T take the rest of
            // the argument as their value, or the next argument when nothing is left. A
            // word that is no such bundle ("-help") is refused whole, none of its
            // letters taken.
            const std::size_t flagsEnd = a.find_first_not_of("hvqO", 1);
            if (flagsEnd != std::string::npos && a[flagsEnd] != 'C' && a[flagsEnd] != 'T') {
                fail("unknown option " + a);
                continue;
            }
            for (std::size_t k = 1; k < a.size(); ++k) {
                const char letter = a[k];
                if (letter == 'C' || letter == 'T') {
                    std::string value;
                    const std::optional<std::string> rest =
                        k + 1 < a.size() ? std::optional<std::string>(a.substr(k + 1)) : std::nullopt;
                    if (!valueOf(rest, value))
                        fail(std::string("-") + letter + (letter == 'C' ? " needs a folder" : " needs a file"));
                    else if (letter == 'C') o.folder = value;
                    else addNameList(value);
                    break;
                }
                if (letter == 'h') o.help = true;
                else if (letter == 'v') o.verbose = true;
                else if (letter == 'q') o.quiet = true;
                else o.toStdout = true;  // O
            }
            continue;
        }
        // Long options; those that take a value take it after "=" or as the next argument.
        const std::size_t equals = a.find('=');
        const std::string name = a.substr(0, equals);
        const std::optional<std::string> attached =
            equals == std::string::npos ? std::nullopt : std::optional<std::string>(a.substr(equals + 1));
        std::string value;
        if (name == "--directory") {
            if (!valueOf(attached, value)) fail(name + " needs a folder");
            else o.folder = value;
        } else if (name == "--files-from") {
            if (!valueOf(attached, value)) fail(name + " needs a file");
            else addNameList(value);
        } else if (name == "--format") {
            if (!valueOf(attached, value)) fail("--format needs tsv, csv or json");
            else if (!formatNamed(value)) fail("--format: unknown format " + value + " (tsv, csv or json)");
            else formatName = value;
        } else if (attached) {
            fail("unknown option " + a);
        } else if (a == "--help") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--csv") {
            csv = true;
        } else if (a == "--no-replace") {
            o.noReplace = true;
        } else if (a == "--overwrite") {
            o.overwrite = true;
        } else if (a == "--to-stdout") {
            o.toStdout = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--quiet") {
            o.quiet = true;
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
    if (o.help || o.version || !result.error.empty()) return result;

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
    const std::size_t minArgs = o.nameLists.empty() ? rule->minArgs : 0;
    if (o.args.size() < minArgs) {
        fail(o.command + ": too few arguments");
    } else if (rule->maxArgs != kAny && o.args.size() > rule->maxArgs) {
        fail(o.command + ": too many arguments");
    }
    if (csv && formatName && *formatName != "csv") fail("--csv and --format=" + *formatName + " disagree");
    if (formatName) o.format = *formatNamed(*formatName);
    else if (csv) o.format = ListFormat::Csv;
    if (csv && !rule->format) fail("--csv applies to list only");
    if (formatName && !rule->format) fail("--format applies to list only");
    if (o.noReplace && !rule->noReplace) fail("--no-replace applies to add only");
    if (o.overwrite && !rule->overwrite) fail("--overwrite applies to extract only");
    if (o.folder && !rule->folder) fail("-C applies to extract only");
    if (o.folder && o.folder->empty()) fail("-C needs a folder");
    if (o.toStdout && !rule->toStdout) fail("-O applies to extract only");
    if (o.toStdout && (o.folder || o.overwrite)) fail("-O writes no file: -C and --overwrite do not go with it");
    if (!o.nameLists.empty() && !rule->nameLists) fail("-T applies to add, create, extract and delete only");
    if (o.verbose && !rule->verbose) fail("-v applies to add, create, extract, delete and rename only");
    if (o.table.empty()) fail(o.command + ": the table file name is empty");
    return result;
}

}  // namespace tool
