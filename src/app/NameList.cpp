#include "app/NameList.h"
#include "app/ShownName.h"

#include <QList>

#include "platform/cp932.h"

namespace names {

namespace {

bool isLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

}  // namespace


std::optional<std::string> encoded(const QString& text) { return platform::utf8ToCp932(text.toStdString()); }

bool GrowingNameLookup::contains(const QString& text) {
    while (decoded_.size() < names_.size()) decoded_.push_back(shownName(names_[decoded_.size()]));
    for (const QString& name : decoded_)
        if (QString::compare(name, text, Qt::CaseInsensitive) == 0) return true;
    return false;
}

std::size_t cp932Length(const QString& text) {
    if (const auto bytes = encoded(text)) return bytes->size();
    std::size_t length = 0;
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
        if (isLeadByte(byte) && i + 1 < bytes.size()) {
            i += 2;
            continue;
        }
        if (byte == '.') dot = i;
        else if (byte == '\\' || byte == ':') dot = std::string::npos;
        ++i;
    }
    return dot == std::string::npos ? bytes.size() : dot;
}

}  // namespace names
