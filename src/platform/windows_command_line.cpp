#include "platform/windows_command_line.h"

#include <algorithm>

namespace platform {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> splitWindowsCommandLine(const std::string& line) {
    std::vector<std::string> arguments;
    std::size_t at = 0;
    const std::size_t end = line.size();

    // The program's name: no escapes; quoted, it ends at its closing quote.
    if (at < end && line[at] == '"') {
        const std::size_t close = line.find('"', at + 1);
        arguments.push_back(line.substr(at + 1, (close == std::string::npos ? end : close) - at - 1));
        at = close == std::string::npos ? end : close + 1;
    } else {
        const std::size_t blank = std::min(line.find_first_of(" \t", at), end);
        arguments.push_back(line.substr(at, blank - at));
        at = blank;
    }

    for (;;) {
        while (at < end && isBlank(line[at])) ++at;
        if (at >= end) break;
        std::string argument;
        bool quoted = false;
        while (at < end && (quoted || !isBlank(line[at]))) {
            if (line[at] == '\\') {
                std::size_t backslashes = 0;
                while (at < end && line[at] == '\\') ++backslashes, ++at;
                if (at >= end || line[at] != '"') {
                    argument.append(backslashes, '\\');
                    continue;
                }
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 0) continue;  // the quote opens or closes a part
                // An escaped quote, unless it closes a quoted part the user ended with a
                // backslash ("C:\out dir\" followed by a blank or the end).
                const bool endsPart = quoted && (at + 1 >= end || isBlank(line[at + 1]));
                if (endsPart) {
                    argument += '\\';
                    quoted = false;
                } else {
                    argument += '"';
                }
                ++at;
            } else if (line[at] == '"') {
                if (quoted && at + 1 < end && line[at + 1] == '"') {
                    argument += '"';  // "" in a quoted part: one quote, and the part ends
                    ++at;
                }
                quoted = !quoted;
                ++at;
            } else {
                argument += line[at++];
            }
        }
        arguments.push_back(argument);
    }
    return arguments;
}

}  // namespace platform
