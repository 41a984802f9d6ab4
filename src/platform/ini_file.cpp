#include "platform/ini_file.h"
#include "platform/text_lines.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "platform/cp932.h"
#include "platform/file_status.h"
#include "platform/locked_file.h"
#include "platform/paths.h"
#include "platform/program_folder.h"

namespace platform {

namespace {

// Longest value the profile functions hand out: a 2048-byte buffer less its NUL.
constexpr std::size_t kMaxValueBytes = 2047;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Works on CP932 bytes as well as on UTF-8: blanks are never part of a
// double-byte character (trail bytes start at 0x40).
std::string trimBlanks(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// The first `limit` bytes at most, without cutting a double-byte character.
std::string truncateCp932(const std::string& bytes, std::size_t limit) {
    std::size_t end = 0;
    while (end < bytes.size()) {
        const std::size_t length =
            isCp932LeadByte(static_cast<unsigned char>(bytes[end])) && end + 1 < bytes.size() ? 2 : 1;
        if (end + length > limit) {
            break;
        }
        end += length;
    }
    return bytes.substr(0, end);
}

// Byte offset of the value in an entry line: after the first "=" and the blanks
// that follow it. "=" (0x3D) is never the trail byte of a CP932 character, so the
// first one in the raw bytes is the separator.
std::size_t valueStart(const std::string& raw) {
    std::size_t start = raw.find('=');
    if (start == std::string::npos) {
        return raw.size();
    }
    ++start;
    while (start < raw.size() && isBlank(raw[start])) {
        ++start;
    }
    return start;
}

// Length of the UTF-8 sequence starting with `lead`, 0 when it cannot start one.
std::size_t utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// The first `limit` characters of UTF-8 text at most (the profile functions of a
// Unicode file count characters); a byte that begins no sequence counts as one.
std::string truncateUtf8(const std::string& text, std::size_t limit) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size() && characters < limit; ++characters) {
        std::size_t length = utf8SequenceLength(static_cast<unsigned char>(text[end]));
        if (length == 0 || end + length > text.size()) length = 1;
        end += length;
    }
    return text.substr(0, end);
}

// A line break in a name or value becomes a blank: it would otherwise start a
// line of its own in the file.
std::string withoutLineBreaks(const std::string& text) {
    std::string clean = text;
    for (char& c : clean) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return clean;
}

// A section or key name as the file can hold it.
std::string cleanName(const std::string& name) {
    return trimBlanks(withoutLineBreaks(name));
}

// Text for a CP932 file, which cannot hold every character: one without a CP932 form
// becomes "?", as the ANSI profile functions store it.
std::string encodeForCp932File(const std::string& text) {
    const std::string clean = withoutLineBreaks(text);
    if (std::optional<std::string> bytes = utf8ToCp932(clean)) {
        return *bytes;
    }
    std::string bytes;
    std::size_t i = 0;
    while (i < clean.size()) {
        std::size_t length = utf8SequenceLength(static_cast<unsigned char>(clean[i]));
        if (length == 0 || i + length > clean.size()) {
            length = 1;
        }
        const std::optional<std::string> one = utf8ToCp932(clean.substr(i, length));
        bytes += one ? *one : std::string("?");
        i += length;
    }
    return bytes;
}

// Text for a UTF-8 or UTF-16 file: a byte that begins no UTF-8 sequence (text that
// came in as no UTF-8) becomes "?", so that the file stays valid in its encoding.
std::string encodeForUnicodeFile(const std::string& text) {
    const std::string clean = withoutLineBreaks(text);
    if (isValidUtf8(clean)) return clean;
    std::string bytes;
    std::size_t i = 0;
    while (i < clean.size()) {
        std::size_t length = utf8SequenceLength(static_cast<unsigned char>(clean[i]));
        if (length == 0 || i + length > clean.size() || !isValidUtf8(std::string_view(clean).substr(i, length))) {
            bytes += '?';
            ++i;
            continue;
        }
        bytes.append(clean, i, length);
        i += length;
    }
    return bytes;
}

std::uint32_t hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<std::uint32_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<std::uint32_t>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<std::uint32_t>(c - 'A' + 10);
    }
    return 16;
}

std::int32_t toInt32(std::uint32_t bits) {
    return bits <= static_cast<std::uint32_t>(INT32_MAX)
               ? static_cast<std::int32_t>(bits)
               : -static_cast<std::int32_t>(~bits) - 1;
}

}  // namespace

bool parseProfileInteger(const std::string& text, std::int32_t& value) {
    const std::string number = trimBlanks(text);
    // Values are 32-bit codes as often as counts: any 32-bit pattern is a number (hex
    // up to 0xFFFFFFFF, decimal from -2147483648 up to 4294967295, the top half read as
    // the same bits). Beyond 32 bits a text is no number in range: it gives the default
    // instead of wrapping around to a value nobody wrote.
    constexpr std::uint64_t kMaxBits = 0xFFFFFFFFull;
    std::uint64_t magnitude = 0;
    std::size_t digits;
    bool hex = false;
    if (number.size() > 2 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X')) {
        digits = 2;
        hex = true;
    } else if (!number.empty() && number[0] == '$') {
        digits = 1;
        hex = true;
    } else {
        digits = !number.empty() && number[0] == '-' ? 1 : 0;
    }
    if (digits >= number.size()) {
        return false;
    }
    const bool negative = !hex && number[0] == '-';
    const std::uint64_t limit = negative ? 0x80000000ull : kMaxBits;
    for (std::size_t i = digits; i < number.size(); ++i) {
        std::uint32_t digit;
        if (hex) {
            digit = hexDigitValue(number[i]);
            if (digit > 15) {
                return false;
            }
            magnitude = magnitude * 16 + digit;
        } else {
            if (number[i] < '0' || number[i] > '9') {
                return false;
            }
            magnitude = magnitude * 10 + static_cast<std::uint32_t>(number[i] - '0');
        }
        if (magnitude > limit) {
            return false;
        }
    }
    const std::uint32_t bits = static_cast<std::uint32_t>(negative ? 0u - magnitude : magnitude);
    value = toInt32(bits);
    return true;
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    std::string data;
    if (!readWholeFile(path_, data)) {
        return;
    }
    encoding_ = textEncodingOf(data);
    data.erase(0, byteOrderMarkOf(encoding_).size());
    if (encoding_ == TextEncoding::Utf16Le || encoding_ == TextEncoding::Utf16Be) {
        // Lines are kept as UTF-8 text and turned back into UTF-16 when written. A
        // file that is no valid UTF-16 is read as far as it goes, but never written
        // over: the units that are no characters would not come back.
        const bool bigEndian = encoding_ == TextEncoding::Utf16Be;
        const std::optional<std::string> text = utf16ToUtf8(data, bigEndian);
        damaged_ = !text;
        data = text ? *text : utf16ToUtf8Replacing(data, bigEndian);
    }
    for (std::string& raw : splitLines(data)) {
        Line line;
        line.raw = std::move(raw);
        // Names are found in the decoded text: "[" and "]" can be trail bytes of a
        // double-byte CP932 character, so the raw bytes cannot be searched for them.
        const std::string text = trimBlanks(textOf(line.raw));
        if (!text.empty() && text[0] == '[') {
            const std::size_t close = text.find(']');
            if (close != std::string::npos) {
                line.kind = Line::Section;
                line.section = trimBlanks(text.substr(1, close - 1));
            }
        } else if (!text.empty() && text[0] != ';') {
            const std::size_t equals = text.find('=');
            if (equals != std::string::npos) {
                std::string key = trimBlanks(text.substr(0, equals));
                if (!key.empty()) {
                    line.kind = Line::Entry;
                    line.key = std::move(key);
                    line.value = trimBlanks(text.substr(equals + 1));
                }
            }
        }
        lines_.push_back(std::move(line));
    }
}

std::string IniFile::textOf(const std::string& raw) const {
    return encoding_ == TextEncoding::Cp932 ? cp932ToUtf8(raw) : raw;
}

std::string IniFile::bytesFor(const std::string& text) const {
    return encoding_ == TextEncoding::Cp932 ? encodeForCp932File(text) : encodeForUnicodeFile(text);
}

bool IniFile::canHold(const std::string& text) const {
    return encoding_ == TextEncoding::Cp932 ? utf8ToCp932(text).has_value() : isValidUtf8(text);
}

// The value as the profile functions return it: blanks around it dropped, then a pair
// of matching quotes around the whole value dropped too, then cut to what their buffer
// holds.
std::string IniFile::storedValueBytes(const std::string& raw) const {
    std::string value = trimBlanks(raw.substr(valueStart(raw)));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return encoding_ == TextEncoding::Cp932 ? truncateCp932(value, kMaxValueBytes)
                                            : truncateUtf8(value, kMaxValueBytes);
}

int IniFile::findEntry(const std::string& section, const std::string& key) const {
    const std::string wantedSection = cleanName(section);
    const std::string wantedKey = cleanName(key);
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Line::Section) {
            inSection = equalsIgnoringAsciiCase(line.section, wantedSection);
        } else if (inSection && line.kind == Line::Entry &&
                   equalsIgnoringAsciiCase(line.key, wantedKey)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    const int index = findEntry(section, key);
    if (index < 0) {
        return defaultValue;
    }
    return textOf(storedValueBytes(lines_[static_cast<std::size_t>(index)].raw));
}

std::int32_t IniFile::readInteger(const std::string& section, const std::string& key,
                                  std::int32_t defaultValue) const {
    std::int32_t value = 0;
    if (!hasKey(section, key) || !parseProfileInteger(readString(section, key, ""), value)) {
        return defaultValue;
    }
    return value;
}

bool IniFile::readBool(const std::string& section, const std::string& key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::hasKey(const std::string& section, const std::string& key) const {
    return findEntry(section, key) >= 0;
}

void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
    const std::string valueBytes = bytesFor(value);
    const int index = findEntry(section, key);
    if (index >= 0) {
        // In place: the key keeps its spelling and the blanks around "=".
        Line& line = lines_[static_cast<std::size_t>(index)];
        line.raw = line.raw.substr(0, valueStart(line.raw)) + valueBytes;
        line.value = trimBlanks(textOf(valueBytes));
        return;
    }

    const std::string keyBytes = bytesFor(cleanName(key));
    Line entry;
    entry.kind = Line::Entry;
    entry.raw = keyBytes + "=" + valueBytes;
    entry.key = textOf(keyBytes);
    entry.value = trimBlanks(textOf(valueBytes));

    const std::string wantedSection = cleanName(section);
    std::size_t header = lines_.size();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Section && equalsIgnoringAsciiCase(lines_[i].section, wantedSection)) {
            header = i;
            break;
        }
    }
    if (header == lines_.size()) {
        const std::string sectionBytes = bytesFor(wantedSection);
        Line sectionLine;
        sectionLine.kind = Line::Section;
        sectionLine.raw = "[" + sectionBytes + "]";
        sectionLine.section = textOf(sectionBytes);
        lines_.push_back(std::move(sectionLine));
        lines_.push_back(std::move(entry));
        return;
    }
    // After the section's last line, but before the blank lines that part it from
    // the next section.
    std::size_t end = header + 1;
    while (end < lines_.size() && lines_[end].kind != Line::Section) {
        ++end;
    }
    while (end > header + 1 && trimBlanks(lines_[end - 1].raw).empty()) {
        --end;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), std::move(entry));
}

void IniFile::writeInteger(const std::string& section, const std::string& key, std::int32_t value) {
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(const std::string& section, const std::string& key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

bool IniFile::updateFile() const {
    if (damaged_) return false;
    std::string contents(byteOrderMarkOf(encoding_));
    std::string lines;
    for (const Line& line : lines_) {
        lines += line.raw;
        lines += "\r\n";
    }
    if (encoding_ == TextEncoding::Utf16Le || encoding_ == TextEncoding::Utf16Be) {
        const std::optional<std::string> units = utf8ToUtf16(lines, encoding_ == TextEncoding::Utf16Be);
        if (!units) return false;
        contents += *units;
    } else {
        contents += lines;
    }

    // A settings file that is a link is written where the link points, so that
    // the link survives the rename.
    const std::string target = linkTargetOf(path_);
    const FileAccess replaced = accessOf(target);
    // A read-only settings file is the user's "keep it as it is": the profile
    // functions fail on it rather than replace it (a rename would succeed).
    if (replaced.exists && writeProtectionOf(target) == WriteProtection::File) {
        return false;
    }

    // The new contents go to a fresh file beside the old one and replace it by a
    // rename, so a crash or a full disk never leaves a half-written settings file.
    const std::string stem =
        folderPart(target) + "." + fileNamePart(target) + "." + std::to_string(processId()) + ".";
    std::string temporary;
    LockedFile file;
    for (int attempt = 0; attempt < 100 && !file.isOpen(); ++attempt) {
        temporary = stem + std::to_string(attempt) + ".tmp";
        file = LockedFile::createExclusive(temporary);
        if (!file.isOpen() && file.openError() != EEXIST) {
            return false;
        }
    }
    if (!file.isOpen()) {
        return false;
    }
    // Keep the permissions the user gave the file.
    if (replaced.exists) adoptAccess(file, replaced);
    bool written = file.writeAll(contents.data(), contents.size()) && file.sync();
    written = file.close() && written;
    if (!written || !renameFile(temporary, target)) {
        removeFile(temporary);
        return false;
    }
    syncParentFolder(target);
    return true;
}

}  // namespace platform
