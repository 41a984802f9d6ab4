#pragma once
// Member names typed in the window: their CP932 bytes, the bytes they take, and where
// a name's extension begins.

#include <QString>

#include <cstddef>
#include <optional>
#include <string>

namespace names {

// The CP932 bytes of a text; nullopt when a character has no CP932 form.
std::optional<std::string> encoded(const QString& text);

// Bytes the text takes in CP932. A character CP932 cannot hold counts as two bytes,
// the width of the characters it would stand beside.
std::size_t cp932Length(const QString& text);

// Byte offset where the extension of a CP932 name begins: its last "." that no "\"
// or ":" follows. The second byte of a double-byte character is never taken for one
// of these. The name's length when it has no extension.
std::size_t extensionStart(const std::string& bytes);

}  // namespace names
