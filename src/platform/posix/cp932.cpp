#include "platform/cp932.h"
#include "platform/system_primitives.h"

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

}  // namespace

namespace system {

std::size_t decodeCp932Run(const char* bytes, std::size_t size, std::string& out, Cp932Stop& stop) {
    Converter& converter = decoder();
    const char* in = bytes;
    std::size_t left = size;
    if (!converter.valid()) {
        // Without the converter only ASCII can be told apart; the rest is no character
        // here, so that nothing is lost or mistaken for text.
        while (left > 0 && static_cast<unsigned char>(*in) < 0x80) {
            out += *in++;
            --left;
        }
        stop = left == 0 ? Cp932Stop::End : Cp932Stop::Invalid;
        return size - left;
    }
    const int error = converter.convert(in, left, out);
    // iconv reports a character cut off by the end of the input as EINVAL.
    stop = error == 0 ? Cp932Stop::End : error == EINVAL && left == 1 ? Cp932Stop::CutAtEnd : Cp932Stop::Invalid;
    return size - left;
}

}  // namespace system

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
