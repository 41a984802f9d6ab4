// The Wine prefix: its registry read back through escapes of the input's choosing,
// and its drive links followed to where the system follows them.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "input_targets.h"
#include "platform/wine_registry.h"

namespace fuzzing {
namespace {

namespace fs = std::filesystem;

// The input taken a byte or a few at a time; past its end, zeros.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string bytes(std::size_t count) {
        count = std::min(count, size_ - at_);
        const std::string taken(reinterpret_cast<const char*>(data_ + at_), count);
        at_ += count;
        return taken;
    }
    std::string rest() { return bytes(size_ - at_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

bool sameIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string flipCase(std::string text, std::uint8_t bits) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char& c = text[i];
        if (((bits >> (i % 8)) & 1) == 0) continue;
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return text;
}

// ---------------------------------------------------------------------------
// The registry

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const std::string kNamedEscapes = "nrtabfve0";
const std::string kNamedValues("\n\r\t\a\b\f\v\x1B\0", 9);

// Wine's escaped text up to the first unescaped `terminator`, decoded; nullopt when
// the terminator is missing. First the items (bytes as they stand, characters of
// escapes, UTF-16 units of "\x" and up to four hex digits), then the units paired:
// a high surrogate right before a low one is one character, any other surrogate
// U+FFFD.
std::optional<std::string> referenceDecode(const std::string& text, char terminator) {
    struct Item {
        bool unit;
        std::uint32_t value;
    };
    std::vector<Item> items;
    bool ended = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == terminator) {
            ended = true;
            break;
        }
        if (c != '\\' || i + 1 == text.size()) {
            items.push_back({false, static_cast<unsigned char>(c)});
            ++i;
            continue;
        }
        const char escape = text[i + 1];
        i += 2;
        if (escape == 'x') {
            std::uint32_t unit = 0;
            int digits = 0;
            for (; digits < 4 && i < text.size() && hexValue(text[i]) >= 0; ++digits, ++i) unit = unit * 16 + std::uint32_t(hexValue(text[i]));
            items.push_back(digits == 0 ? Item{false, 'x'} : Item{true, unit});
            continue;
        }
        const std::size_t named = kNamedEscapes.find(escape);
        items.push_back({false, static_cast<unsigned char>(named == std::string::npos ? escape : kNamedValues[named])});
    }
    if (!ended) return std::nullopt;
    std::string out;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const Item& item = items[k];
        if (!item.unit) {
            out += char(item.value);
        } else if (item.value >= 0xD800 && item.value <= 0xDBFF && k + 1 < items.size() && items[k + 1].unit &&
                   items[k + 1].value >= 0xDC00 && items[k + 1].value <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((item.value - 0xD800) << 10) + (items[k + 1].value - 0xDC00));
            ++k;
        } else if (item.value >= 0xD800 && item.value <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, item.value);
        }
    }
    return out;
}

// The length of a valid UTF-8 sequence at `at` and its code point; 0 for a byte that
// starts none.
std::size_t utf8At(const std::string& text, std::size_t at, std::uint32_t& cp) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    std::size_t n;
    if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1Fu;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0Fu;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07u;
    else return 0;
    if (at + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char t = static_cast<unsigned char>(text[at + k]);
        if ((t & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (t & 0x3Fu);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Text written the way Wine may write it, each character in a form the random
// generator picks: as it stands (UTF-8 bytes taken as they are), by its C escape,
// behind a backslash, or as "\x" and one to four hex digits per UTF-16 unit (four
// when a hex digit follows). The backslash, the terminator and line breaks are always
// escaped.
std::string escapeText(const std::string& text, char terminator, std::uint32_t& random) {
    struct Piece {
        std::string text;        // written as it stands
        std::uint32_t unit = 0;  // or a "\x" escape of this unit ...
        int digits = 0;          // ... with at least this many digits
    };
    auto next = [&random]() {
        random = random * 1103515245u + 12345u;
        return random >> 16;
    };
    std::vector<Piece> pieces;
    auto hexUnits = [&](std::uint32_t cp) {
        const std::uint32_t units[2] = {cp < 0x10000 ? cp : 0xD800 + ((cp - 0x10000) >> 10), 0xDC00 + ((cp - 0x10000) & 0x3FF)};
        for (int u = 0; u < (cp < 0x10000 ? 1 : 2); ++u) {
            int needed = 1;
            while (needed < 4 && (units[u] >> (4 * needed)) != 0) ++needed;
            pieces.push_back({std::string(), units[u], std::max<int>(needed, 1 + int(next() % 4))});
        }
    };
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        const std::size_t length = utf8At(text, i, cp);
        if (length == 0) {
            // Not UTF-8: the byte as it stands, as the reader takes it.
            pieces.push_back({text.substr(i, 1)});
            ++i;
            continue;
        }
        const std::string raw = text.substr(i, length);
        i += length;
        const bool mustEscape = cp == '\\' || cp == std::uint32_t(static_cast<unsigned char>(terminator)) || cp == '\n' || cp == '\r';
        const std::size_t named = cp < 0x80 ? kNamedValues.find(char(cp)) : std::string::npos;
        switch (next() % 4) {
        case 0:
            if (!mustEscape) {
                pieces.push_back({raw});
                break;
            }
            [[fallthrough]];
        case 1:
            if (named != std::string::npos) {
                pieces.push_back({std::string{'\\', kNamedEscapes[named]}});
                break;
            }
            if (cp < 0x80 && kNamedEscapes.find(char(cp)) == std::string::npos && cp != 'x') {
                pieces.push_back({std::string{'\\', char(cp)}});
                break;
            }
            [[fallthrough]];
        default:
            hexUnits(cp);
        }
    }
    // Written back to front, so each "\x" knows what follows it.
    std::string out;
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        if (piece->digits == 0) {
            out.insert(0, piece->text);
            continue;
        }
        const int digits = !out.empty() && hexValue(out[0]) >= 0 ? 4 : piece->digits;
        std::string escape = "\\x";
        for (int d = digits - 1; d >= 0; --d) escape += "0123456789abcdef"[(piece->unit >> (4 * d)) & 0xF];
        out.insert(0, escape);
    }
    return out;
}

std::string withoutEndBackslashes(const std::string& path) {
    std::size_t begin = 0;
    std::size_t end = path.size();
    while (begin < end && path[begin] == '\\') ++begin;
    while (end > begin && path[end - 1] == '\\') --end;
    return path.substr(begin, end - begin);
}

bool sameKey(const std::string& a, const std::string& b) {
    return sameIgnoringAsciiCase(withoutEndBackslashes(a), withoutEndBackslashes(b));
}

struct Value {
    std::string key;
    std::string name;
    std::optional<std::string> expected;  // what reading it gives: a string's text up to a NUL, "" for others
};

const char* const kKeys[] = {
    "Software\\Quenmar\\Orvik", "Software\\Quenmar", "software\\QUENMAR\\orvik", "Software\\Quenmar\\Orvik\\Sub",
    "\\Software\\Wow6432Node\\Quenmar\\Orvik\\", "Software\\[x]\\\"y\"", "Software\\\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0",
};
const char* const kNames[] = {"INSTALLDIR", "InstallDir", "", "Quote\"d\\name", "\xE5\x90\x8D\xE5\x89\x8D"};

}  // namespace

void wineRegistryTarget(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    std::uint32_t random = input.byte();
    const std::uint8_t flips = input.byte();
    std::string file = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n";
    std::vector<Value> values;
    const int count = 1 + input.byte() % 8;
    std::string key;
    for (int v = 0; v < count; ++v) {
        const std::uint8_t choice = input.byte();
        if (v == 0 || (choice & 0x80) != 0) {
            key = kKeys[choice % (sizeof kKeys / sizeof kKeys[0])];
            file += "\n[" + escapeText(key, ']', random) + "] 1700000000\n";
            if (choice & 0x40) file += "#time=1d9f0e4a2b3c4d5\n";
        }
        const std::uint8_t nameChoice = input.byte();
        const std::size_t known = sizeof kNames / sizeof kNames[0];
        const std::string name = nameChoice % (known + 1) < known ? kNames[nameChoice % (known + 1)] : input.bytes(input.byte() % 12);
        file += name.empty() && (nameChoice & 0x80) ? "@=" : "\"" + escapeText(name, '"', random) + "\"=";

        Value value{key, name, std::string()};
        const std::string text = input.bytes(input.byte() % 48);
        switch (input.byte() % 8) {
        case 0:
        case 1:
            file += "\"" + escapeText(text, '"', random) + "\"";
            value.expected = text.substr(0, text.find('\0'));
            break;
        case 2:
            file += "str(2):\"" + escapeText(text, '"', random) + "\"";
            value.expected = text.substr(0, text.find('\0'));
            break;
        case 3:
            file += "dword:0000abcd";
            break;
        case 4:
            // Continuation lines of a long hex value, one of them looking like a value.
            file += "hex:01,02,\\\n\"" + escapeText(name, '"', random) + "\"=\"not a value\",\\\n  03";
            break;
        case 5:
            file += "str(7):\"a\\0b\\0\"";
            break;
        case 6: {
            // The input's own escapes, as they stand (line breaks left out).
            std::string body = text;
            body.erase(std::remove(body.begin(), body.end(), '\n'), body.end());
            file += "\"" + body + "\"";
            const std::optional<std::string> decoded = referenceDecode(body + "\"", '"');
            value.expected = decoded ? decoded->substr(0, decoded->find('\0')) : std::string();
            break;
        }
        default:
            file += "hex(2):41,00,42,00,00,00";
            break;
        }
        file += "\n";
        if (choice & 0x20) file += "\n";
        values.push_back(value);
    }
    // Whatever the input holds beyond the values comes after them: it cannot change
    // what an earlier line says, but it may hold the values looked for in vain.
    const std::string tail = input.rest();
    file += tail;

    const std::string prefix = scratchFolder() + "/registry";
    std::error_code ignored;
    fs::create_directories(prefix, ignored);
    {
        std::ofstream out(prefix + "/system.reg", std::ios::binary | std::ios::trunc);
        out.write(file.data(), std::streamsize(file.size()));
        FUZZ_CHECK(out.good());
    }

    auto expectedFor = [&](const std::string& key, const std::string& name) -> std::optional<std::string> {
        for (const Value& v : values)
            if (sameKey(v.key, key) && sameIgnoringAsciiCase(v.name, name)) return v.expected;
        return std::nullopt;
    };
    for (const Value& v : values) {
        for (const auto& [key, name] : {std::make_pair(v.key, v.name), std::make_pair("\\" + flipCase(v.key, flips) + "\\", flipCase(v.name, flips))}) {
            const std::optional<std::string> expected = expectedFor(key, name);
            FUZZ_CHECK(expected.has_value());
            FUZZ_CHECK(platform::readMachineString(prefix, key, name) == *expected);
        }
    }
    const std::string missing = platform::readMachineString(prefix, "Software\\Quenmar\\Orvik", "Missing");
    if (tail.empty()) FUZZ_CHECK(missing.empty());
    FUZZ_CHECK(missing.find('\0') == std::string::npos);
}

// ---------------------------------------------------------------------------
// The drive links

namespace {

const char* const kEntryNames[] = {"drive_c", "Game", "game", "DATA", "a", "b", "lnk", "up"};
constexpr std::size_t kEntryNameCount = sizeof kEntryNames / sizeof kEntryNames[0];

// A link target of one to four steps: "..", ".", "" (a doubled slash) and names.
std::string linkTarget(Input& input) {
    std::string target;
    const int steps = 1 + input.byte() % 4;
    for (int s = 0; s < steps; ++s) {
        const std::uint8_t b = input.byte();
        const std::size_t choice = b % (kEntryNameCount + 3);
        if (s > 0) target += "/";
        target += choice == kEntryNameCount ? ".." : choice == kEntryNameCount + 1 ? "." : choice == kEntryNameCount + 2 ? "" : kEntryNames[choice];
    }
    return target.empty() ? "." : target;
}

// The canonical path, or "" when the system cannot resolve the path.
std::string canonical(const std::string& path) {
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    return error ? std::string() : resolved.string();
}

// An entry of this name, or else the only one that differs from it in ASCII letter
// case alone, as Windows finds names.
std::string findIgnoringCase(const std::string& folder, const std::string& name) {
    std::error_code error;
    const std::string path = folder + "/" + name;
    if (fs::symlink_status(path, error).type() != fs::file_type::not_found && !error) return path;
    std::string match;
    int matches = 0;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (sameIgnoringAsciiCase(entry, name)) {
            match = entry;
            ++matches;
        }
    }
    return matches == 1 ? folder + "/" + match : path;
}

std::vector<std::string> pathSteps(const std::string& path) {
    std::vector<std::string> steps;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        steps.push_back(path.substr(begin, end - begin));
        begin = end + 1;
    }
    return steps;
}

}  // namespace

void driveMappingTarget(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    const std::string root = scratchFolder() + "/drives";
    std::error_code error;
    fs::remove_all(root, error);
    FUZZ_CHECK(fs::create_directory(root, error));
    const std::string prefix = root + "/pfx";
    FUZZ_CHECK(fs::create_directories(prefix + "/dosdevices", error));

    // Folders and links where Wine keeps them and elsewhere, some pointing through others.
    std::vector<std::string> folders{root, prefix, prefix + "/dosdevices"};
    if (input.byte() & 1) {
        fs::create_directory(prefix + "/drive_c", error);
        folders.push_back(prefix + "/drive_c");
    }
    const int operations = input.byte() % 12;
    for (int op = 0; op < operations; ++op) {
        const std::uint8_t kind = input.byte();
        const std::string parent = folders[input.byte() % folders.size()];
        const std::string path = parent + "/" + kEntryNames[input.byte() % kEntryNameCount];
        if (kind % 3 == 0) {
            if (fs::create_directory(path, error)) folders.push_back(path);
        } else {
            const std::string target = linkTarget(input);
            fs::create_symlink(kind % 3 == 2 ? root + "/" + target : target, path, error);
        }
    }
    const char letter = "cdx"[input.byte() % 3];
    const std::string driveLink = prefix + "/dosdevices/" + letter + ":";
    switch (input.byte() % 4) {
    case 0: break;  // no link
    case 1: fs::create_symlink(linkTarget(input), driveLink, error); break;
    case 2: fs::create_symlink(root + "/" + linkTarget(input), driveLink, error); break;
    default: fs::create_directory(driveLink, error); break;
    }
    // The prefix as the user may give it: with a closing slash, or through a link.
    const std::uint8_t prefixForm = input.byte() % 3;
    std::string given = prefix;
    if (prefixForm == 1) given += "/";
    if (prefixForm == 2) {
        fs::create_directory_symlink("pfx", root + "/alias", error);
        given = root + "/alias";
    }

    // A Windows path on the drive: names in any letter case, ".", "..", doubled
    // separators of either kind.
    std::string windowsPath{char(input.byte() & 1 ? letter - 'a' + 'A' : letter), ':'};
    const int steps = input.byte() % 6;
    for (int s = 0; s < steps; ++s) {
        windowsPath += input.byte() & 1 ? '/' : '\\';
        const std::uint8_t b = input.byte();
        const std::size_t choice = b % (kEntryNameCount + 3);
        windowsPath += choice == kEntryNameCount ? std::string("..") : choice == kEntryNameCount + 1 ? std::string(".") : choice == kEntryNameCount + 2 ? std::string() : flipCase(kEntryNames[choice], input.byte());
    }
    if (input.byte() & 1) windowsPath += '\\';

    const std::string mapped = platform::mapWindowsPath(given, windowsPath);
    const bool closing = windowsPath.back() == '\\' || windowsPath.back() == '/';
    FUZZ_CHECK(!mapped.empty());
    // A closing separator is kept; no other ends the path but that of the root folder.
    FUZZ_CHECK(closing ? mapped.back() == '/' : mapped == "/" || mapped.back() != '/');
    const std::string plainMapped = closing && mapped.size() > 1 ? mapped.substr(0, mapped.size() - 1) : mapped;

    // Where the path leads: the drive's link as it stands (the system follows it), or
    // drive_c without one; then the Windows steps, "." and ".." taken on the text as
    // Windows takes them, each found in any letter case.
    std::error_code statusError;
    const bool linked = fs::symlink_status(driveLink, statusError).type() != fs::file_type::not_found && !statusError;
    std::vector<std::string> expected{linked || letter != 'c' ? driveLink : prefix + "/drive_c"};
    std::vector<std::string> windowsSteps;
    std::string step;
    for (std::size_t i = 2; i <= windowsPath.size(); ++i) {
        if (i < windowsPath.size() && windowsPath[i] != '\\' && windowsPath[i] != '/') {
            step += windowsPath[i];
            continue;
        }
        if (step == "..") {
            if (!windowsSteps.empty()) windowsSteps.pop_back();
        } else if (!step.empty() && step != ".") {
            windowsSteps.push_back(step);
        }
        step.clear();
    }
    for (const std::string& s : windowsSteps) expected.push_back(findIgnoringCase(expected.back(), s));

    // The mapped path ends in the same names; the deepest part that resolves resolves
    // to the same folder, and where the expected path does not resolve, neither does
    // the mapped one.
    const std::vector<std::string> mappedSteps = pathSteps(plainMapped);
    const std::size_t n = windowsSteps.size();
    FUZZ_CHECK(mappedSteps.size() > n);
    for (std::size_t k = 0; k < n; ++k)
        FUZZ_CHECK(mappedSteps[mappedSteps.size() - n + k] == fs::path(expected[k + 1]).filename().string());
    // The mapped path without its last `count` names.
    auto mappedUpTo = [&](std::size_t count) {
        std::string part = plainMapped;
        for (std::size_t k = 0; k < count; ++k) part.erase(std::max<std::size_t>(part.rfind('/'), 1));
        return part;
    };
    std::size_t deepest = n + 1;
    while (deepest > 0 && canonical(expected[deepest - 1]).empty()) --deepest;
    if (deepest == 0) {
        FUZZ_CHECK(canonical(mappedUpTo(n)).empty());
        return;
    }
    FUZZ_CHECK(canonical(mappedUpTo(n + 1 - deepest)) == canonical(expected[deepest - 1]));
}

}  // namespace fuzzing
