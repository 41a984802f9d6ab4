#pragma once
// A settings file with the rules of the Windows profile functions: "[section]" and
// "key=value" lines, names matched without regard to ASCII letter case, blanks around
// names and values ignored, and every line it does not understand kept as it is when
// the file is written. The interface speaks UTF-8. The bytes on disk are CP932, as the
// game's users keep the file; a file that an editor saved as UTF-8 (with or without a
// byte-order mark) or UTF-16 is read as such and written back in its own encoding, so
// that one file never holds two (platform/text_encoding.h tells them apart).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_encoding.h"

namespace platform {

class IniFile {
public:
    // Reads the file if it exists; a missing or unreadable file is an empty one.
    explicit IniFile(std::string path);

    const std::string& path() const { return path_; }
    // The encoding the file was read in, and is written back in (CP932 for a file
    // that was missing).
    TextEncoding encoding() const { return encoding_; }
    // Whether the file's encoding holds every character of the UTF-8 `text` (CP932
    // does not hold them all; a character it lacks would be stored as "?").
    bool canHold(const std::string& text) const;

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

    // Writes the file back (through a temporary file and a rename), in the encoding it
    // was read in. False on failure, for a read-only file, and for a UTF-16 file that
    // is damaged (a lone surrogate, an odd byte count), which could not be written back
    // as it was: such files are left as they are.
    bool updateFile() const;

private:
    struct Line {
        // The line without its line end: its bytes as read for a CP932 or UTF-8 file,
        // its text as UTF-8 for a UTF-16 file.
        std::string raw;
        std::string section;  // for a "[section]" line: its name, UTF-8
        std::string key;      // for a "key=value" line: its key, UTF-8
        std::string value;    // for a "key=value" line: its value, UTF-8
        enum Kind { Other, Section, Entry } kind = Other;
    };
    // Index of the entry line, or -1.
    int findEntry(const std::string& section, const std::string& key) const;
    // A line's bytes as UTF-8 text, and UTF-8 text as a line's bytes.
    std::string textOf(const std::string& raw) const;
    std::string bytesFor(const std::string& text) const;
    // The stored value of an entry line, as the profile functions hand it out.
    std::string storedValueBytes(const std::string& raw) const;
    std::string path_;
    TextEncoding encoding_ = TextEncoding::Cp932;
    bool damaged_ = false;  // a UTF-16 file that cannot be written back as it was
    std::vector<Line> lines_;
};

// Parses an integer by the profile rules; false when the text is not a number.
bool parseProfileInteger(const std::string& text, std::int32_t& value);

}  // namespace platform
