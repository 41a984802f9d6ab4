#include "tool/options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "editor/language.h"

namespace tool {

using editor::TextId;

// Reads one mask code as decimal or 0x hexadecimal and gives no value for anything that is not
// wholly a 32-bit number. "0x1F" gives 31, while "010" gives 10 because a leading zero does not
// mean octal.
std::optional<std::uint32_t> parseCode(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // More than two characters are required, so a bare "0x" counts as decimal and is then refused
    // at its "x".
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // strtoull by itself would accept leading spaces, a sign and a second "0x", and would stop
    // quietly at trailing text. Checking each character first rules these out, so "-1" is refused
    // instead of wrapping to a huge value.
    for (char c : digits) {
        const bool ok = hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
        if (!ok) return std::nullopt;
    }
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good code.
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    // Two limits apply: ERANGE for what does not fit unsigned long long, and the comparison for
    // what does not fit 32 bits. 4294967295 passes and 4294967296 does not.
    if (errno == ERANGE || value > 0xFFFFFFFFull) return std::nullopt;
    return std::uint32_t(value);
}

namespace {

// What one command accepts. Options without a field here, such as --quiet and --codes, are
// accepted with every command.
struct CommandRule {
    const char* name;
    std::size_t minArgs;      // after the table (none with -T, whose lists may hold them)
    std::size_t maxArgs;      // ditto; SIZE_MAX for any number
    bool format, noReplace, overwrite, folder, toStdout, nameLists, verbose;
};

constexpr std::size_t kAny = std::size_t(-1);

// The rows are filled by position and the flags are all bool, so a swapped pair would still
// compile. Their order must stay that of the fields in CommandRule.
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
    auto fail = [&result](TextId id, std::vector<std::string> arguments = {}) {
        if (!result.error) result.error = Message{id, std::move(arguments)};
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
        if (list.empty()) fail(TextId::ToolNeedsFile, {"-T"});
        else if (list == "-" && std::find(o.nameLists.begin(), o.nameLists.end(), "-") != o.nameLists.end())
            fail(TextId::ToolStandardInputTwice);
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
                fail(TextId::ToolUnknownOption, {a});
                continue;
            }
            for (std::size_t k = 1; k < a.size(); ++k) {
                const char letter = a[k];
                if (letter == 'C' || letter == 'T') {
                    std::string value;
                    const std::optional<std::string> rest =
                        k + 1 < a.size() ? std::optional<std::string>(a.substr(k + 1)) : std::nullopt;
                    if (!valueOf(rest, value))
                        fail(letter == 'C' ? TextId::ToolNeedsFolder : TextId::ToolNeedsFile, {std::string("-") + letter});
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
            if (!valueOf(attached, value)) fail(TextId::ToolNeedsFolder, {name});
            else o.folder = value;
        } else if (name == "--files-from") {
            if (!valueOf(attached, value)) fail(TextId::ToolNeedsFile, {name});
            else addNameList(value);
        } else if (name == "--format") {
            if (!valueOf(attached, value)) fail(TextId::ToolFormatNeedsName);
            else if (!formatNamed(value)) fail(TextId::ToolUnknownFormat, {value});
            else formatName = value;
        } else if (name == "--lang") {
            if (!valueOf(attached, value)) fail(TextId::ToolLanguageNeedsName);
            else if (!editor::languageOfCode(value)) fail(TextId::ToolUnknownLanguage, {value});
            else o.language = editor::languageOfCode(value);
        } else if (attached) {
            fail(TextId::ToolUnknownOption, {a});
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
                fail(TextId::ToolCodesNeedTwo);
                i = arguments.size();
                continue;
            }
            const auto length = parseCode(arguments[i + 1]);
            const auto body = parseCode(arguments[i + 2]);
            if (!length) fail(TextId::ToolNotACode, {arguments[i + 1]});
            if (!body) fail(TextId::ToolNotACode, {arguments[i + 2]});
            if (length && body) o.codes = archive::MaskCodes{*length, *body};
            i += 2;
        } else {
            fail(TextId::ToolUnknownOption, {a});
        }
    }
    if (o.help || o.version || result.error) return result;

    if (positional.empty()) {
        fail(TextId::ToolNoCommand);
        return result;
    }
    o.command = positional[0];
    const CommandRule* rule = nullptr;
    for (const CommandRule& r : kRules)
        if (o.command == r.name) rule = &r;
    if (!rule) {
        fail(TextId::ToolUnknownCommand, {o.command});
        return result;
    }
    if (positional.size() < 2) {
        fail(TextId::ToolNoTable, {o.command});
        return result;
    }
    o.table = positional[1];
    o.args.assign(positional.begin() + 2, positional.end());
    const std::size_t minArgs = o.nameLists.empty() ? rule->minArgs : 0;
    if (o.args.size() < minArgs) {
        fail(TextId::ToolTooFewArguments, {o.command});
    } else if (rule->maxArgs != kAny && o.args.size() > rule->maxArgs) {
        fail(TextId::ToolTooManyArguments, {o.command});
    }
    if (csv && formatName && *formatName != "csv") fail(TextId::ToolFormatsDisagree, {*formatName});
    if (formatName) o.format = *formatNamed(*formatName);
    else if (csv) o.format = ListFormat::Csv;
    if (csv && !rule->format) fail(TextId::ToolOptionOfOneCommand, {"--csv", "list"});
    if (formatName && !rule->format) fail(TextId::ToolOptionOfOneCommand, {"--format", "list"});
    if (o.noReplace && !rule->noReplace) fail(TextId::ToolOptionOfOneCommand, {"--no-replace", "add"});
    if (o.overwrite && !rule->overwrite) fail(TextId::ToolOptionOfOneCommand, {"--overwrite", "extract"});
    if (o.folder && !rule->folder) fail(TextId::ToolOptionOfOneCommand, {"-C", "extract"});
    if (o.folder && o.folder->empty()) fail(TextId::ToolNeedsFolder, {"-C"});
    if (o.toStdout && !rule->toStdout) fail(TextId::ToolOptionOfOneCommand, {"-O", "extract"});
    if (o.toStdout && (o.folder || o.overwrite)) fail(TextId::ToolNoFileWithStandardOutput);
    if (!o.nameLists.empty() && !rule->nameLists) fail(TextId::ToolOptionOfNameLists);
    if (o.verbose && !rule->verbose) fail(TextId::ToolOptionOfVerbose);
    if (o.table.empty()) fail(TextId::ToolEmptyTableName, {o.command});
    return result;
}

}  // namespace tool
