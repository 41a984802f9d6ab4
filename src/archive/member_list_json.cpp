/*
 * Builds the JSON text by hand in one growing string. Each record's name goes from CP932 to UTF-8
 * and then through the quoting function, while the numbers and hex digits hold nothing that needs
 * escaping and are appended as they are.
 */
#include "archive/member_list_json.h"

#include <cstdio>

#include "platform/cp932.h"

namespace archive {

std::string jsonString(const std::string& text) {
    std::string json;
    json.reserve(text.size() + 2);
    json += '"';
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': json += "\\\""; break;
        case '\\': json += "\\\\"; break;
        case '\b': json += "\\b"; break;
        case '\t': json += "\\t"; break;
        case '\n': json += "\\n"; break;
        case '\f': json += "\\f"; break;
        case '\r': json += "\\r"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(byte));
                json += escape;
            } else {
                json += c;
            }
        }
    }
    json += '"';
    return json;
}

std::string memberListJson(const TableImage& table) {
    const int count = int(table.entryCount());
    if (count == 0) return "[]\n";
    std::string json = "[\n";
    for (int i = 0; i < count; ++i) {
        const std::string name = table.name(i);
        json += "  {\"name\": " + jsonString(platform::cp932ToUtf8(name));
        json += ", \"offset\": " + std::to_string(table.packOffset(i));
        json += ", \"length\": " + std::to_string(table.storedLength(i));
        // The decoded name alone is ambiguous here: the text \x81 may stand for one bad byte or
        // for four real characters. The hex digits, high half first, keep the exact bytes.
        if (!platform::cp932ToUtf8Strict(name, false)) {
            static const char kHex[] = "0123456789abcdef";
            std::string raw;
            for (const char c : name) {
                raw += kHex[static_cast<unsigned char>(c) >> 4];
                raw += kHex[static_cast<unsigned char>(c) & 0xF];
            }
            json += ", \"raw\": \"" + raw + "\"";
        }
        // JSON allows no comma after the last element.
        json += i + 1 < count ? "},\n" : "}\n";
    }
    json += "]\n";
    return json;
}

}  // namespace archive
