#include "platform/cp932.h"

#include <cerrno>

#include <iconv.h>

namespace platform {

namespace {

// One conversion descriptor per direction and thread, opened on first use: names
// are converted by the thousand when a list is filled, and iconv_open is not cheap.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) {
            ::iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of [in, in + left) as it can, appending to `out`. Returns 0
    // when all input was converted, else the errno that stopped it (EILSEQ or
    // EINVAL) with `in` and `left` at the offending byte.
    int convert(const char*& in, std::size_t& left, std::string& out) {
        reset();
        while (left > 0) {
            char buffer[1024];
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            char* inPtr = const_cast<char*>(in);
            const std::size_t result = ::iconv(cd_, &inPtr, &left, &outPtr, &outLeft);
            const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            in = inPtr;
            if (error != 0 && error != E2BIG) {
                return error;
            }
        }
        return 0;
    }

private:
    void reset() { ::iconv(cd_, nullptr, nullptr, nullptr, nullptr); }
    iconv_t cd_;
};

Converter& decoder() {
    thread_local Converter converter("UTF-8", "CP932");
    return converter;
}

Converter& encoder() {
    thread_local Converter converter("CP932", "UTF-8");
    return converter;
}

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
    const char* in = bytes.data();
    std::size_t left = bytes.size();
    Converter& converter = decoder();
    if (!converter.valid()) {
        // Without the converter only ASCII can be told apart; the rest is escaped
        // so that nothing is lost or mistaken for text.
        for (unsigned char byte : bytes) {
            if (byte < 0x80) {
                text += static_cast<char>(byte);
            } else {
                appendEscapedByte(text, byte);
            }
        }
        return text;
    }
    while (left > 0) {
        if (converter.convert(in, left, text) == 0) {
            break;
        }
        // An invalid byte (EILSEQ) or a lead byte cut off by the end (EINVAL): show
        // that one byte and go on with the next, which may well start a character.
        appendEscapedByte(text, static_cast<unsigned char>(*in));
        ++in;
        --left;
    }
    return text;
}

std::optional<std::string> cp932ToUtf8Strict(const std::string& bytes, bool allowCutEnd) {
    Converter& converter = decoder();
    if (!converter.valid()) return std::nullopt;
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 2);
    const char* in = bytes.data();
    std::size_t left = bytes.size();
    const int error = converter.convert(in, left, text);
    if (error == 0) return text;
    // iconv reports a character cut off by the end of the input as EINVAL.
    if (error == EINVAL && allowCutEnd && left == 1) return text;
    return std::nullopt;
}

std::optional<std::string> utf8ToCp932(const std::string& text) {
    Converter& converter = encoder();
    if (!converter.valid()) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(text.size());
    const char* in = text.data();
    std::size_t left = text.size();
    if (converter.convert(in, left, bytes) != 0) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace platform
