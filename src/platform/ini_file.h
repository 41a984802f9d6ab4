#pragma once
// A settings file with the rules of the Windows profile functions: "[section]" and
// "key=value" lines, names matched without regard to ASCII letter case, blanks around
// names and values ignored, and every line it does not understand kept as it is when
// the file is written. The bytes on disk are CP932; the interface speaks UTF-8.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class IniFile {
public:
    // Reads the file if it exists; a missing or unreadable file is an empty one.
    explicit IniFile(std::string path);

    const std::string& path() const { return path_; }

    // Integers: "0x"/"0X" (text longer than two characters) or "$" read as hex,
    // otherwise decimal with an optional minus sign; anything else gives the default.
    std::int32_t readInteger(const std::string& section, const std::string& key, std::int32_t defaultValue) const;
    bool readBool(const std::string& section, const std::string& key, bool defaultValue) const;
    // At most 2047 characters of the stored value.
    std::string readString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    bool hasKey(const std::string& section, const std::string& key) const;

    void writeString(const std::string& section, const std::string& key, const std::string& value);
    void writeInteger(const std::string& section, const std::string& key, std::int32_t value);
    void writeBool(const std::string& section, const std::string& key, bool value);

    // Writes the file back (through a temporary file and a rename). False on failure,
    // and for a read-only file, which is left as it is.
    bool updateFile() const;

private:
    struct Line {
        std::string raw;      // the line's bytes as read (CP932), without the line end
        std::string section;  // for a "[section]" line: its name, UTF-8
        std::string key;      // for a "key=value" line: its key, UTF-8
        std::string value;    // for a "key=value" line: its value, UTF-8
        enum Kind { Other, Section, Entry } kind = Other;
    };
    // Index of the entry line, or -1.
    int findEntry(const std::string& section, const std::string& key) const;
    std::string path_;
    std::vector<Line> lines_;
};

// Parses an integer by the profile rules; false when the text is not a number.
bool parseProfileInteger(const std::string& text, std::int32_t& value);

}  // namespace platform
