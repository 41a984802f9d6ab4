/*
 * Converts typed names to CP932 and measures or splits them by bytes instead of characters.
 */
#include "app/NameList.h"

#include <QList>

#include "platform/cp932.h"

namespace names {

std::optional<std::string> encoded(const QString& text) { return platform::utf8ToCp932(text.toStdString()); }

std::size_t cp932Length(const QString& text) {
    if (const auto bytes = encoded(text)) return bytes->size();
    std::size_t length = 0;
    // Goes by code points, not UTF-16 units: a surrogate pair CP932 lacks counts 2, not 4.
    for (const char32_t c : text.toUcs4()) {
        const auto bytes = encoded(QString::fromUcs4(&c, 1));
        length += bytes ? bytes->size() : 2;
    }
    return length;
}

std::size_t extensionStart(const std::string& bytes) {
    std::size_t dot = std::string::npos;
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (platform::isCp932LeadByte(byte) && i + 1 < bytes.size()) {
            i += 2;
            continue;
        }
        // In "a.b\c" the dot at 1 is dropped at the "\" and the result is 5, the length.
        if (byte == '.') dot = i;
        else if (byte == '\\' || byte == ':') dot = std::string::npos;
        ++i;
    }
    return dot == std::string::npos ? bytes.size() : dot;
}

}  // namespace names
