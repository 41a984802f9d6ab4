// CP932 on Windows: the system's code page 932 tables, one character at a time, with
// the refusals of the POSIX build (glibc's CP932), so that a name is accepted or
// refused alike on both systems: the single bytes 0x80, 0xA0 and 0xFD-0xFF, a lead
// byte without its second byte, and any pair the table does not hold are no
// characters; a character without a CP932 form (no "best fit" stand-in) is refused.

#include "platform/cp932.h"
#include "platform/system_primitives.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace platform {
namespace {

bool singleByteRefused(unsigned char byte) { return byte == 0x80 || byte == 0xA0 || byte >= 0xFD; }

// Decodes the character of `length` (1 or 2) bytes at `bytes` as UTF-8 into `out`;
// false when it is no CP932 character.
bool decodeCharacter(const char* bytes, int length, std::string& out) {
    if (length == 1 && singleByteRefused(static_cast<unsigned char>(bytes[0]))) return false;
    wchar_t wide[2];
    const int n = ::MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes, length, wide, 2);
    if (n <= 0) return false;
    out += win32::fromWide(wide, std::size_t(n));
    return true;
}

// The length of the character starting at `i`: 2 for a lead byte with its second
// byte, 0 for a lead byte cut off by the end, else 1.
int characterLength(const char* bytes, std::size_t size, std::size_t i) {
    if (!isCp932LeadByte(static_cast<unsigned char>(bytes[i]))) return 1;
    return i + 1 < size ? 2 : 0;
}

}  // namespace

namespace system {

std::size_t decodeCp932Run(const char* bytes, std::size_t size, std::string& out, Cp932Stop& stop) {
    std::size_t i = 0;
    while (i < size) {
        const int length = characterLength(bytes, size, i);
        if (length == 0) {
            stop = Cp932Stop::CutAtEnd;
            return i;
        }
        if (!decodeCharacter(bytes + i, length, out)) {
            stop = Cp932Stop::Invalid;
            return i;
        }
        i += std::size_t(length);
    }
    stop = Cp932Stop::End;
    return i;
}

}  // namespace system

std::optional<std::string> utf8ToCp932(const std::string& text) {
    if (text.empty()) return std::string();
    const std::optional<std::wstring> wide = win32::toWide(text);
    if (!wide) return std::nullopt;
    BOOL usedDefault = FALSE;
    const int size = ::WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide->data(), int(wide->size()), nullptr, 0,
                                           nullptr, &usedDefault);
    if (size <= 0 || usedDefault) return std::nullopt;
    std::string bytes(std::size_t(size), '\0');
    ::WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide->data(), int(wide->size()), bytes.data(), size, nullptr,
                          &usedDefault);
    if (usedDefault) return std::nullopt;
    return bytes;
}

}  // namespace platform
