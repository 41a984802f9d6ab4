#include "tool/name_lists.h"

#include <optional>

#include "platform/cp932.h"
#include "platform/file_status.h"
#include "platform/locked_file.h"
#include "platform/standard_io.h"
#include "platform/text_encoding.h"
#include "tool/report.h"

namespace tool {
namespace {

using platform::TextEncoding;

bool isAscii(const std::string& bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Splits `data` into lines at LF, CR LF and lone CR; `unit` bytes a character (1, or
// 2 for UTF-16, `bigEndian` telling its byte order). Calls `take(number, bytes)` for
// each line, numbered from 1, empty ones included; stops when it returns false.
template <typename Take>
void forEachLine(const std::string& data, std::size_t unit, bool bigEndian, Take take) {
    const auto unitAt = [&](std::size_t at) -> unsigned {
        if (unit == 1) return static_cast<unsigned char>(data[at]);
        if (at + 1 >= data.size()) return 0xFFFF;  // an odd last byte: no line end
        const unsigned first = static_cast<unsigned char>(data[at]);
        const unsigned second = static_cast<unsigned char>(data[at + 1]);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    std::size_t number = 0;
    std::size_t begin = 0;
    std::size_t at = 0;
    while (at < data.size()) {
        const unsigned character = unitAt(at);
        if (character != '\n' && character != '\r') {
            at += unit;
            continue;
        }
        if (!take(++number, data.substr(begin, at - begin))) return;
        at += unit;
        if (character == '\r' && at < data.size() && unitAt(at) == '\n') at += unit;
        begin = at;
    }
    if (begin < data.size()) take(++number, data.substr(begin));
}

// A line of a list without a byte-order mark: UTF-8 or CP932, by its bytes.
std::optional<ListLine> unmarkedLine(const std::string& bytes) {
    if (bytes.find('\0') != std::string::npos) return std::nullopt;
    if (isAscii(bytes) || platform::readsAsUtf8(bytes)) return ListLine{bytes, bytes, false};
    if (std::optional<std::string> text = platform::cp932ToUtf8Strict(bytes, false)) return ListLine{*text, bytes, true};
    return std::nullopt;
}

}  // namespace

NameList parseNameList(const std::string& bytes) {
    NameList list;
    // Only a mark tells the whole list's encoding: without one, each line tells its own.
    const TextEncoding encoding = platform::textEncodingOf(bytes);
    const std::string data = bytes.substr(platform::byteOrderMarkOf(encoding).size());
    const bool utf16 = encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
    forEachLine(data, utf16 ? 2 : 1, encoding == TextEncoding::Utf16Be,
                [&](std::size_t number, const std::string& line) {
                    if (line.empty()) return true;
                    std::optional<ListLine> read;
                    editor::TextId what = editor::TextId::ToolLineNotText;
                    if (utf16) {
                        what = editor::TextId::ToolLineNotUtf16;
                        if (const std::optional<std::string> text =
                                platform::utf16ToUtf8(line, encoding == TextEncoding::Utf16Be))
                            read = ListLine{*text, *text, false};
                    } else if (encoding == TextEncoding::Utf8WithMark) {
                        what = editor::TextId::ToolLineNotUtf8;
                        if (platform::isValidUtf8(line)) read = ListLine{line, line, false};
                    } else {  // no mark
                        read = unmarkedLine(line);
                    }
                    if (read && read->text.find('\0') != std::string::npos) read.reset();
                    if (!read) {
                        list.problem = Message{what, {std::to_string(number)}};
                        return false;
                    }
                    list.lines.push_back(std::move(*read));
                    return true;
                });
    if (list.problem) list.lines.clear();
    return list;
}

std::string fileOfListLine(const ListLine& line) {
    if (line.fromCp932 && !platform::entryExists(line.text) && platform::entryExists(line.bytes)) return line.bytes;
    return line.text;
}

bool readNameLists(const editor::Texts& texts, Options& options) {
    using editor::TextId;
    const bool files = options.command == "add" || options.command == "create";
    for (const std::string& list : options.nameLists) {
        const bool standardInput = list == "-";
        std::string bytes;
        const int error = standardInput ? platform::readStandardInput(bytes) : platform::readWholeStream(list, bytes);
        if (error != 0) {
            const std::string reason = texts.systemReason(error);
            printError(standardInput ? texts(TextId::ToolStandardInputListUnreadable, reason)
                                     : texts(TextId::ToolListUnreadable, list, reason));
            return false;
        }
        const NameList names = parseNameList(bytes);
        if (names.problem) {
            const std::string problem = texts.format(names.problem->id, names.problem->arguments);
            printError(standardInput ? texts(TextId::ToolStandardInputListProblem, problem)
                                     : texts(TextId::ToolListProblem, list, problem));
            return false;
        }
        for (const ListLine& line : names.lines) options.args.push_back(files ? fileOfListLine(line) : line.text);
    }
    return true;
}

}  // namespace tool
