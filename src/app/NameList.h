#pragma once
// Member names as the program's string lists see them: raw CP932 bytes, shown and
// compared through their decoded text. Lookups ignore letter case the way the list's
// lines do (QString::compare with Qt::CaseInsensitive); whether a name really
// changed is decided on the bytes.

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace names {

// The CP932 bytes of a text; nullopt when a character has no CP932 form.
std::optional<std::string> encoded(const QString& text);

// Looks texts up, without regard to letter case, in a list of names that only grows
// while the lookup lives. Each name is decoded once, however often it is searched.
class GrowingNameLookup {
public:
    explicit GrowingNameLookup(const std::vector<std::string>& names) : names_(names) {}
    bool contains(const QString& text);

private:
    const std::vector<std::string>& names_;
    std::vector<QString> decoded_;
};

// Bytes the text takes in CP932. A character CP932 cannot hold counts as two bytes,
// the width of the characters it would stand beside.
std::size_t cp932Length(const QString& text);

// Byte offset where the extension of a CP932 name begins: its last "." that no "\"
// or ":" follows. The second byte of a double-byte character is never taken for one
// of these. The name's length when it has no extension.
std::size_t extensionStart(const std::string& bytes);

}  // namespace names
