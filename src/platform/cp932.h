#pragma once
// Conversion between the archives' Shift-JIS (code page 932) bytes and UTF-8.

#include <optional>
#include <string>

namespace platform {

// Decodes CP932 bytes to UTF-8. Bytes that are not valid CP932 come out as the
// text "\xNN" (two upper-case hex digits), so every name can still be shown.
std::string cp932ToUtf8(const std::string& bytes);
// Decodes CP932 bytes to UTF-8 only when every byte belongs to a CP932 character;
// nullopt at the first that does not. With `allowCutEnd`, a lead byte whose second
// byte lies past the end (a text cut after its first bytes) is dropped instead.
std::optional<std::string> cp932ToUtf8Strict(const std::string& bytes, bool allowCutEnd);
// Encodes UTF-8 text as CP932; nullopt when a character has no CP932 form or the
// input is not valid UTF-8.
std::optional<std::string> utf8ToCp932(const std::string& text);

// A byte that leads a double-byte CP932 character (0x81-0x9F, 0xE0-0xFC): the byte
// after it is that character's second byte, whatever its value ("\\" and "." among
// them).
constexpr bool isCp932LeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace platform
