// The settings file read from arbitrary bytes, given a value and written back: the
// line list of the file before and after is compared line by line, and every key
// read before and after.
//
// The input is the file's bytes, optionally followed by "\0SECTION\0KEY\0VALUE" (the
// last three NUL bytes split them off); without them the value goes to a key the
// program writes. The key then gets an integer as well, from the value's bytes.

#include <filesystem>
#include <fstream>
#include <optional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "input_targets.h"
#include "platform/cp932.h"
#include "platform/ini_file.h"
#include "platform/text_lines.h"
#include "platform/paths.h"

namespace fuzzing {
namespace {

struct Write {
    std::string section;
    std::string key;
    std::string value;
};

Write splitInput(const std::string& input, std::string& file) {
    std::size_t cuts[3];
    std::size_t end = input.size();
    for (int k = 2; k >= 0; --k) {
        const std::size_t nul = end == 0 ? std::string::npos : input.rfind('\0', end - 1);
        if (nul == std::string::npos) {
            file = input;
            // 設定 / 素材フォルダ, as the program writes them at exit.
            return {"\xE8\xA8\xAD\xE5\xAE\x9A", "\xE7\xB4\xA0\xE6\x9D\x90\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80",
                    "C:\\Game\\\xE7\xB4\xA0\xE6\x9D\x90"};
        }
        cuts[k] = nul;
        end = nul;
    }
    file = input.substr(0, cuts[0]);
    return {input.substr(cuts[0] + 1, cuts[1] - cuts[0] - 1), input.substr(cuts[1] + 1, cuts[2] - cuts[1] - 1),
            input.substr(cuts[2] + 1)};
}


std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    FUZZ_CHECK(out.good());
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// A name as a lookup takes it: line breaks as blanks, blanks around it dropped.
std::string lookedUp(std::string name) {
    for (char& c : name)
        if (c == '\r' || c == '\n') c = ' ';
    return trimmed(name);
}

// The CP932 bytes of `text` when the file holds it as it is: every character has a
// CP932 form that reads back as the same character, and no line break.
std::optional<std::string> heldAsIs(const std::string& text) {
    if (text.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    const std::optional<std::string> bytes = platform::utf8ToCp932(text);
    if (!bytes || platform::cp932ToUtf8(*bytes) != text) return std::nullopt;
    return bytes;
}

// A section name the file holds as "[name]" and reads back.
bool holdsSection(const std::string& name) {
    return heldAsIs(name) && trimmed(name) == name && name.find(']') == std::string::npos;
}

// A key the file holds as "key=value" and reads back: not empty, no "=" (the first
// one parts key and value), not a section or comment line.
bool holdsKey(const std::string& name) {
    return heldAsIs(name) && !name.empty() && trimmed(name) == name && name.find('=') == std::string::npos &&
           name[0] != '[' && name[0] != ';';
}

// A value that reads back exactly: no blanks around it (they are dropped), no pair of
// quotes around it (dropped too), and within the 2047 bytes a read hands out.
bool holdsValue(const std::string& value) {
    const std::optional<std::string> bytes = heldAsIs(value);
    if (!bytes || bytes->size() > 2047 || trimmed(value) != value) return false;
    return !(value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]);
}

// Where an entry line's value starts: after the first "=" and the blanks after it.
std::size_t valueStart(const std::string& raw) {
    std::size_t at = raw.find('=');
    if (at == std::string::npos) return raw.size();
    ++at;
    while (at < raw.size() && isBlank(raw[at])) ++at;
    return at;
}

// The section and key names a file's lines seem to hold, read roughly: every key of
// the file is among them (and some that are not keys).
std::vector<std::pair<std::string, std::string>> namesIn(const std::vector<std::string>& lines) {
    std::vector<std::pair<std::string, std::string>> names;
    std::string section;
    for (const std::string& raw : lines) {
        const std::string text = trimmed(platform::cp932ToUtf8(raw));
        if (!text.empty() && text[0] == '[') {
            section = trimmed(text.substr(1, text.find(']') == std::string::npos ? std::string::npos : text.find(']') - 1));
        } else if (text.find('=') != std::string::npos) {
            names.emplace_back(section, trimmed(text.substr(0, text.find('='))));
        }
    }
    return names;
}

const char kMissing[] = "\x01(missing)";

// One write to `old` (the file as read) and the file written back, checked against
// the file before it. Returns the file read again.
template <typename WriteValue>
platform::IniFile writeAndCompare(const platform::IniFile& old, const std::string& section, const std::string& key,
                                  const std::string& valueBytes, bool valueHeld, const WriteValue& writeValue) {
    const std::string& path = old.path();
    const std::vector<std::string> before = platform::splitLines(readFile(path));
    platform::IniFile file = old;
    writeValue(file);
    const std::string written = file.readString(section, key, kMissing);
    FUZZ_CHECK(file.updateFile());

    const std::string bytes = readFile(path);
    const std::vector<std::string> after = platform::splitLines(bytes);
    // Every line ends in CR LF.
    std::string joined;
    for (const std::string& line : after) joined += line + "\r\n";
    FUZZ_CHECK(joined == bytes);

    // Every line kept byte for byte, but for the one entry given its new value, or the
    // entry (and its section) added in one place.
    const bool names = holdsSection(section) && holdsKey(key);
    std::size_t first = 0;
    while (first < before.size() && first < after.size() && before[first] == after[first]) ++first;
    if (after.size() == before.size()) {
        for (std::size_t i = first + 1; i < after.size(); ++i) FUZZ_CHECK(after[i] == before[i]);
        if (first < after.size()) {
            const std::string kept = before[first].substr(0, valueStart(before[first]));
            FUZZ_CHECK(after[first].compare(0, kept.size(), kept) == 0);
            if (names && valueHeld) FUZZ_CHECK(after[first] == kept + valueBytes);
        }
    } else {
        const std::size_t added = after.size() - before.size();
        FUZZ_CHECK(after.size() > before.size() && added <= 2);
        for (std::size_t i = first; i < before.size(); ++i) FUZZ_CHECK(after[i + added] == before[i]);
        if (names) {
            const std::string entry = *heldAsIs(key) + "=";
            const std::string& line = after[first + added - 1];
            FUZZ_CHECK(valueHeld ? line == entry + valueBytes : line.compare(0, entry.size(), entry) == 0);
            // A new section goes to the end of the file.
            if (added == 2) FUZZ_CHECK(first == before.size() && after[first] == "[" + *heldAsIs(section) + "]");
        }
    }

    platform::IniFile reread(path);
    if (names) {
        // What was written reads back, from the file as from memory.
        FUZZ_CHECK(reread.hasKey(section, key));
        FUZZ_CHECK(reread.readString(section, key, kMissing) == written);
        if (valueHeld) FUZZ_CHECK(written == platform::cp932ToUtf8(valueBytes));
        // ... and every other key as before.
        std::vector<std::pair<std::string, std::string>> others = namesIn(before);
        // Each read walks the file: a few dozen keys show what a write disturbs.
        if (others.size() > 32) others.resize(32);
        for (const auto& [otherSection, otherKey] : others) {
            if (platform::equalsIgnoringAsciiCase(lookedUp(otherSection), section) &&
                platform::equalsIgnoringAsciiCase(lookedUp(otherKey), key))
                continue;
            FUZZ_CHECK(reread.hasKey(otherSection, otherKey) == old.hasKey(otherSection, otherKey));
            FUZZ_CHECK(reread.readString(otherSection, otherKey, kMissing) == old.readString(otherSection, otherKey, kMissing));
            FUZZ_CHECK(reread.readInteger(otherSection, otherKey, 0x5A5A) == old.readInteger(otherSection, otherKey, 0x5A5A));
        }
    }
    return reread;
}

}  // namespace

void iniFileTarget(const std::uint8_t* data, std::size_t size) {
    std::string fileBytes;
    const Write w = splitInput(std::string(reinterpret_cast<const char*>(data), size), fileBytes);
    const std::string path = scratchFolder() + "/morapack.ini";
    writeFile(path, fileBytes);

    const std::optional<std::string> valueBytes = heldAsIs(w.value);
    const platform::IniFile written =
        writeAndCompare(platform::IniFile(path), w.section, w.key, valueBytes.value_or(""), valueBytes && holdsValue(w.value),
                        [&](platform::IniFile& file) { file.writeString(w.section, w.key, w.value); });

    // An integer in the same place, as the program writes its window positions.
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < w.value.size() && i < 4; ++i) bits |= std::uint32_t(static_cast<unsigned char>(w.value[i])) << (8 * i);
    const std::int32_t number = std::int32_t(bits);
    const platform::IniFile reread = writeAndCompare(written, w.section, w.key, std::to_string(number), true,
                                                     [&](platform::IniFile& file) { file.writeInteger(w.section, w.key, number); });
    if (holdsSection(w.section) && holdsKey(w.key)) {
        FUZZ_CHECK(reread.readInteger(w.section, w.key, ~number) == number);
        FUZZ_CHECK(reread.readBool(w.section, w.key, number == 0) == (number != 0));
    }
}

}  // namespace fuzzing
