#include "platform/wine_registry.h"
#include "platform/text_lines.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/locked_file.h"
#include "platform/paths.h"

namespace platform {

namespace {

void appendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Decodes Wine's escaped text starting at `pos` up to the unescaped `terminator`,
// leaving `pos` just after it. Wine writes "\\" and "\"" for the characters
// themselves, C escapes for control characters, and "\x" with up to four hex digits
// for a UTF-16 code unit (non-ASCII text; a character beyond the BMP is a pair of
// them). Bytes of 0x80 and up are taken as UTF-8. False when the terminator is
// missing.
bool decodeEscaped(const std::string& line, std::size_t& pos, char terminator, std::string& out) {
    out.clear();
    std::uint32_t highSurrogate = 0;
    auto flushSurrogate = [&]() {
        if (highSurrogate != 0) {
            appendUtf8(out, 0xFFFD);
            highSurrogate = 0;
        }
    };
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == terminator) {
            flushSurrogate();
            return true;
        }
        if (c != '\\' || pos >= line.size()) {
            flushSurrogate();
            out += c;
            continue;
        }
        const char escape = line[pos++];
        if (escape == 'x') {
            std::uint32_t unit = 0;
            int digits = 0;
            while (digits < 4 && pos < line.size() && hexValue(line[pos]) >= 0) {
                unit = unit * 16 + static_cast<std::uint32_t>(hexValue(line[pos++]));
                ++digits;
            }
            if (digits == 0) {
                flushSurrogate();
                out += 'x';
            } else if (unit >= 0xD800 && unit <= 0xDBFF) {
                flushSurrogate();
                highSurrogate = unit;
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                if (highSurrogate != 0) {
                    appendUtf8(out, 0x10000 + ((highSurrogate - 0xD800) << 10) + (unit - 0xDC00));
                    highSurrogate = 0;
                } else {
                    appendUtf8(out, 0xFFFD);
                }
            } else {
                flushSurrogate();
                appendUtf8(out, unit);
            }
            continue;
        }
        flushSurrogate();
        switch (escape) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        case 'e': out += '\x1B'; break;
        case '0': out += '\0'; break;
        default: out += escape; break;  // "\\", "\"", "\[", "\]" and any other
        }
    }
    flushSurrogate();
    return false;
}

// Key paths without the backslashes at their ends, so "\Software\X\" and
// "Software\X" name the same key.
std::string trimBackslashes(const std::string& path) {
    std::size_t begin = 0;
    std::size_t end = path.size();
    while (begin < end && path[begin] == '\\') {
        ++begin;
    }
    while (end > begin && path[end - 1] == '\\') {
        --end;
    }
    return path.substr(begin, end - begin);
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The canonical path of `path` (every link and ".." resolved by the system), or ""
// when it does not resolve: missing, a loop, or no permission.
std::string canonicalPath(const std::string& path) {
    std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

// The folder a drive letter stands for: the target of <prefix>/dosdevices/x:. A link
// that leads somewhere is followed as the system follows it: a relative target such as
// "../drive_c" may pass through other links, after which ".." leads out of their
// targets, not back up the text. The result keeps the prefix as given when the link
// leads into it (<prefix>/drive_c), so the folder reads as the user knows it.
std::string driveRoot(const std::string& prefix, char driveLetter) {
    const std::string dosdevices = prefix + "/dosdevices";
    const std::string link = dosdevices + "/" + std::string(1, driveLetter) + ":";
    struct stat info;
    if (::lstat(link.c_str(), &info) != 0) {
        // Without a link, c: is still the prefix's own drive_c.
        return driveLetter == 'c' ? prefix + "/drive_c" : link;
    }
    if (!S_ISLNK(info.st_mode)) {
        return link;
    }
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size() - 1);
    if (length <= 0) {
        return link;
    }
    const std::string target(buffer.data(), static_cast<std::size_t>(length));
    if (target[0] == '/') {
        // As the user wrote it: the system resolves it alike wherever it is used.
        return withoutTrailingSlashes(target);
    }
    const std::string resolved = canonicalPath(link);
    if (resolved.empty()) {
        // Nowhere yet: the link itself leads wherever its target comes to be.
        return link;
    }
    // Below the prefix, every step of a canonical path is a real folder, so the
    // prefix as given followed by those steps names the same folder.
    const std::string realPrefix = canonicalPath(prefix);
    if (!realPrefix.empty() && realPrefix != "/" && resolved.compare(0, realPrefix.size(), realPrefix) == 0 &&
        (resolved.size() == realPrefix.size() || resolved[realPrefix.size()] == '/')) {
        return prefix + resolved.substr(realPrefix.size());
    }
    return resolved;
}

// The steps of the path after a drive letter as Windows takes them: "." steps and
// empty ones left out, and ".." taking back the step before it (never above the
// drive's root), all on the text before any of it is looked up.
std::vector<std::string> windowsSteps(const std::string& rest) {
    std::vector<std::string> steps;
    std::size_t begin = 0;
    while (begin < rest.size()) {
        std::size_t end = rest.find_first_of("\\/", begin);
        if (end == std::string::npos) {
            end = rest.size();
        }
        const std::string step = rest.substr(begin, end - begin);
        begin = end + 1;
        if (step.empty() || step == ".") {
            continue;
        }
        if (step == "..") {
            if (!steps.empty()) {
                steps.pop_back();
            }
            continue;
        }
        steps.push_back(step);
    }
    return steps;
}

}  // namespace

std::string defaultWinePrefix() {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix != nullptr && *prefix != '\0') {
        return withoutTrailingSlashes(prefix);
    }
    const char* home = std::getenv("HOME");
    std::string homeFolder = home != nullptr ? home : "";
    if (homeFolder.empty()) {
        if (const passwd* user = ::getpwuid(::getuid())) {
            homeFolder = user->pw_dir != nullptr ? user->pw_dir : "";
        }
    }
    if (homeFolder.empty()) {
        return std::string();
    }
    homeFolder = withoutTrailingSlashes(homeFolder);
    return (homeFolder == "/" ? std::string() : homeFolder) + "/.wine";
}

std::string readMachineString(const std::string& prefix, const std::string& keyPath,
                              const std::string& valueName) {
    if (prefix.empty()) {
        return std::string();
    }
    std::string data;
    if (!readWholeFile(withoutTrailingSlashes(prefix) + "/system.reg", data)) {
        return std::string();
    }
    const std::vector<std::string> lines = splitLines(data);
    static const std::string header = "WINE REGISTRY Version 2";
    if (lines.empty() || lines[0].compare(0, header.size(), header) != 0) {
        return std::string();
    }

    const std::string wantedKey = trimBackslashes(keyPath);
    bool inKey = false;
    bool continued = false;
    std::string text;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const bool endsWithBackslash = !line.empty() && line.back() == '\\';
        if (continued) {
            // The rest of a long hex value.
            continued = endsWithBackslash;
            continue;
        }
        if (line.empty() || line[0] == '#' || line[0] == ';') {
            continue;
        }
        if (line[0] == '[') {
            std::size_t pos = 1;
            inKey = decodeEscaped(line, pos, ']', text) &&
                    equalsIgnoringAsciiCase(trimBackslashes(text), wantedKey);
            continue;
        }
        if (line[0] != '"' && line[0] != '@') {
            continued = endsWithBackslash;
            continue;
        }
        std::size_t pos = 1;
        std::string name;
        if (line[0] == '"' && !decodeEscaped(line, pos, '"', name)) {
            continue;
        }
        if (pos >= line.size() || line[pos] != '=') {
            continue;
        }
        ++pos;
        const bool plainString = line.compare(pos, 1, "\"") == 0;
        const bool expandString = line.compare(pos, 8, "str(2):\"") == 0;
        if (!plainString && !expandString) {
            continued = endsWithBackslash;
        }
        if (!inKey || !equalsIgnoringAsciiCase(name, valueName)) {
            continue;
        }
        if (!plainString && !expandString) {
            // dword:, hex:, hex(n): and str(7): values are no single string.
            return std::string();
        }
        pos += plainString ? 1 : 8;
        std::string value;
        if (!decodeEscaped(line, pos, '"', value)) {
            return std::string();
        }
        // A string ends at its first NUL, as the registry functions hand it out.
        return value.substr(0, value.find('\0'));
    }
    return std::string();
}

std::string mapWindowsPath(const std::string& prefix, const std::string& windowsPath) {
    if (windowsPath.size() < 2 || windowsPath[1] != ':') {
        return std::string();
    }
    const char drive = lowerAsciiLetter(windowsPath[0]);
    if (drive < 'a' || drive > 'z') {
        return std::string();
    }

    std::string path = driveRoot(withoutTrailingSlashes(prefix), drive);
    // A drive that leads to "/" already ends in the separator.
    auto joint = [&path]() { return !path.empty() && path.back() == '/' ? "" : "/"; };
    // Windows does not tell letter case apart, so each step of the path is taken
    // as the entry on disk that differs from it only in letter case, if there is
    // exactly one.
    for (const std::string& step : windowsSteps(windowsPath.substr(2))) {
        path = resolveCaseInsensitive(path + joint() + step);
    }
    const char last = windowsPath.back();
    if (last == '\\' || last == '/') {
        path += joint();
    }
    return path;
}

}  // namespace platform
