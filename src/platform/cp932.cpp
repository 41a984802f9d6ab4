// CP932 decoding as every system does it, over the system's own decoder of whole
// characters (system_primitives.h): what is no character is shown byte by byte and
// decoding resumes at the next byte, which may well start one.

#include "platform/cp932.h"

#include "platform/system_primitives.h"

namespace platform {
namespace {

void appendEscapedByte(std::string& out, unsigned char byte) {
    static const char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

}  // namespace

std::string cp932ToUtf8(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size();) {
        system::Cp932Stop stop = system::Cp932Stop::End;
        i += system::decodeCp932Run(bytes.data() + i, bytes.size() - i, text, stop);
        if (stop == system::Cp932Stop::End) break;
        // An invalid byte or a lead byte cut off by the end: show that one byte and go
        // on with the next.
        appendEscapedByte(text, static_cast<unsigned char>(bytes[i]));
        ++i;
    }
    return text;
}

std::optional<std::string> cp932ToUtf8Strict(const std::string& bytes, bool allowCutEnd) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 2);
    system::Cp932Stop stop = system::Cp932Stop::End;
    system::decodeCp932Run(bytes.data(), bytes.size(), text, stop);
    if (stop == system::Cp932Stop::End) return text;
    if (stop == system::Cp932Stop::CutAtEnd && allowCutEnd) return text;
    return std::nullopt;
}

}  // namespace platform
