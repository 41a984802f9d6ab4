#pragma once
// The encodings a text file that a user edits may come in: the settings file and the
// name lists of morapack-tool. The game's users keep them in CP932 ("ANSI" on a
// Japanese Windows); Notepad on any other Windows, and every Linux editor, writes
// UTF-8, with or without a byte-order mark; Notepad's "Unicode" and Windows
// PowerShell 5.1's ">" write UTF-16 with a mark.
//
// A file with a byte-order mark is what its mark says. Bytes without one are UTF-8
// when they are valid UTF-8 that holds a character from U+0800 up (every kana,
// kanji and full-width form, so any Japanese text, among them the settings' own
// section and key names), or valid UTF-8 with other non-ASCII characters that is no
// CP932 text; everything else is CP932. The reasons:
// - CP932 Japanese is almost never valid UTF-8: its double-byte characters mostly
//   begin with 0x81-0x9F, which UTF-8 allows only after a lead byte, so one kana after
//   an ASCII character ("[", "=", a line start) already breaks it.
// - UTF-8 Japanese is often valid CP932 too (as mojibake), so CP932's validity proves
//   nothing against UTF-8.
// - The CP932 texts that do read as UTF-8 are runs of half-width katakana paired just
//   so ("ﾃｽ" is C3 BD, "ý" in UTF-8): their UTF-8 reading lies wholly below U+0800.
//   Bytes whose UTF-8 reading has only such characters and that are CP932 too are
//   taken for the format's own CP932. (The UTF-8 texts given up that way hold no
//   Japanese at all, so no section or key of the settings either.)
// - ASCII alone is the same in both; it counts as CP932, the format's own, so that
//   Japanese written into it later is CP932 as the game's users expect.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class TextEncoding {
    Cp932,
    Utf8,          // without a byte-order mark
    Utf8WithMark,  // EF BB BF
    Utf16Le,       // FF FE
    Utf16Be,       // FE FF
};

// The encoding of a whole file's bytes, by its byte-order mark, else by
// readsAsUtf8 (see above).
TextEncoding textEncodingOf(std::string_view bytes);
// The byte-order mark that begins a file of the encoding ("" for CP932 and UTF-8
// without a mark).
std::string_view byteOrderMarkOf(TextEncoding encoding);

// Whether bytes without a byte-order mark are UTF-8 rather than CP932 (see above).
bool readsAsUtf8(std::string_view bytes);
// Whether the bytes are valid UTF-8 (no overlong form, surrogate or code point past
// U+10FFFF).
bool isValidUtf8(std::string_view bytes);
// The byte length of the valid UTF-8 sequence at `at`; 0 when none begins there.
std::size_t utf8CharacterLength(std::string_view bytes, std::size_t at);
// How far a walk over text moves from `at`: one whole character, or one byte where no
// valid sequence begins (the byte then stands for itself), so that any bytes are
// walked through.
inline std::size_t utf8StepAt(std::string_view bytes, std::size_t at) {
    const std::size_t length = utf8CharacterLength(bytes, at);
    return length == 0 ? 1 : length;
}

// UTF-16 code units (two bytes each, in the given byte order) as UTF-8; nullopt for
// an odd byte count or a surrogate without its partner.
std::optional<std::string> utf16ToUtf8(std::string_view bytes, bool bigEndian);
// The same for text that may be damaged: a unit that is no character, and an odd
// last byte, become U+FFFD.
std::string utf16ToUtf8Replacing(std::string_view bytes, bool bigEndian);
// Valid UTF-8 as UTF-16 code units in the given byte order; nullopt for text that
// is not valid UTF-8.
std::optional<std::string> utf8ToUtf16(std::string_view text, bool bigEndian);

}  // namespace platform
