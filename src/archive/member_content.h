#pragma once
// What a member holds, told from its name and first bytes, for showing it: a picture,
// a sound (described from its RIFF WAVE header), text, or anything else (shown as the
// hex dump of its first bytes). Nothing here reads files; the caller hands in the
// bytes it read (see member_read.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace archive {

enum class ContentKind { Image, Wave, Text, Binary };

// The first bytes read of every member: enough to tell its kind, to find a WAVE
// header's chunks and to show a text.
constexpr std::size_t kContentHeadBytes = 64 * 1024;
// The most bytes read to draw a picture: a 4096 x 4096 picture of 32 bits a pixel and
// its header. A larger picture is not drawn.
constexpr std::size_t kImageReadLimit = 80u * 1024 * 1024;
// The bytes a hex dump shows.
constexpr std::size_t kHexDumpBytes = 4096;

// The kind of a member. `name`: its CP932 name; `head`: its first bytes; `complete`:
// `head` holds the whole member.
// - Picture: a picture file's extension (".bmp", ".tga", ".png", ".jpg", ".jpeg",
//   ".gif", ".dds") or the signature of a BMP, PNG, JPEG, GIF or DDS file.
// - Sound: ".wav", or a RIFF file of form WAVE.
// - Text: ".txt", ".ini" and ".csv" always; ".x" in its text form ("xof " ... "txt ");
//   any other member whose bytes are all characters of its encoding (CP932, or UTF-8
//   or UTF-16 as memberText tells them) and hold no control characters but tab, line
//   ends, form feed and the end-of-file mark (0x1A).
// - Anything else, an empty member included: binary.
ContentKind classifyMember(const std::string& name, const std::string& head, bool complete);

// Where and how a BMP file keeps its pixels, from its headers.
struct BitmapLayout {
    std::uint64_t pixelOffset = 0;  // where the first stored row starts
    std::int64_t width = 0;
    std::int64_t height = 0;        // negative: rows stored from the top
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = 0;  // 0 plain, 3 and 6 bit fields, others packed
    std::uint64_t rowBytes = 0;     // a stored row, padded to 4 bytes
    // Packed pixels (RLE, JPEG, PNG): their size is not known from the headers.
    bool isPacked() const;
    // The number of stored rows, whichever way they run.
    std::uint64_t rowCount() const;
    // The pixels' bytes, when their size is known beforehand (not packed) and fits in
    // 64 bits: a header can describe more (2^31 rows of 2^33 bytes).
    std::optional<std::uint64_t> pixelBytes() const;
};

// The layout of a BMP file's pixels; nullopt for anything else, or headers of no
// known size, or a picture without width or depth.
std::optional<BitmapLayout> bitmapLayout(const std::string& head);

// A BMP file whose pixels (as its header describes them, uncompressed) reach past
// `length`, the member's whole length: a cut picture, which readers would otherwise
// draw half empty without a word. False for anything else.
bool isCutBitmap(const std::string& head, std::uint64_t length);

// A TGA file as picture readers take it: files of the format's first version lack
// the closing signature of the second ("TRUEVISION-XFILE."), and mean the same with
// an empty footer added. Files that have it come back unchanged.
std::string tgaWithFooter(std::string bytes);

// The fields of a RIFF WAVE header.
struct WaveInfo {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    bool dataFound = false;       // a "data" chunk starts within the bytes read
    std::uint64_t dataBytes = 0;  // its length, never more than the member holds after it
    bool dataCut = false;         // the chunk claims more bytes than the member holds

    // Playing time from the data length and the byte rate (or block size x rate);
    // nullopt when neither is known.
    std::optional<double> seconds() const;
};

enum class WaveProblem {
    None,
    NotRiffWave,   // no "RIFF" ... "WAVE" at the start
    NoFormat,      // no "fmt " chunk within the bytes read
    BadFormat,     // a "fmt " chunk too short, or with no channels or no sample rate
};

// Reads the header of a WAVE member from its first bytes (`memberLength`: its whole
// length). `problem` says why there is no result.
std::optional<WaveInfo> parseWaveHeader(const std::string& head, std::uint64_t memberLength, WaveProblem& problem);

// The usual name of a WAVE format tag ("PCM", "IEEE float", "MS ADPCM", ...) or
// "format 0xNNNN".
std::string waveFormatName(std::uint16_t formatTag);

// One line for a header: "PCM, 2 channels, 44100 Hz, 16 bit, 3.25 s".
std::string describeWave(const WaveInfo& info);

// The text of a member's first bytes as UTF-8, line ends as "\n". Its encoding is
// told as the settings file's is (platform/text_encoding.h): a byte-order mark says
// UTF-8 or UTF-16; bytes without one are UTF-8 when they read as UTF-8 by that rule
// (an editor on Linux or a non-Japanese Windows wrote them), else CP932, the game's
// own. When `complete` is false, a character whose last bytes were not read is left
// out; bytes that are not CP932 show as "\xNN".
std::string memberText(const std::string& head, bool complete);

// ---- DDS textures -----------------------------------------------------------------
// The DirectDraw Surface files the game's textures come in: the main picture of the
// common forms, uncompressed RGB and RGBA of 24 or 32 bits a pixel (any channel
// masks) and the block-compressed DXT1, DXT3 and DXT5. Mipmaps after it are not read.

enum class DdsFormat { Rgb, Dxt1, Dxt3, Dxt5 };

struct DdsLayout {
    DdsFormat format = DdsFormat::Rgb;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t pixelOffset = 128;  // where the main picture starts
    // A stored row: one row of pixels (Rgb) or of 4 x 4 blocks (DXT), and the pixel
    // rows it holds.
    std::uint64_t rowBytes = 0;
    std::uint32_t pixelRowsPerRow = 1;
    std::uint64_t rowCount() const { return (std::uint64_t(height) + pixelRowsPerRow - 1) / pixelRowsPerRow; }
    // Uncompressed: bits a pixel and the channels' masks.
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    // Its name as the info line says it ("DXT5", "RGBA 32 bit").
    std::string formatName() const;
};

// Why a DDS file cannot be shown.
enum class DdsProblem { None, NotDds, Damaged, Unsupported };

// The layout of a DDS file's main picture from its first bytes; `problem` says why
// there is none (`fourCC` then names an unsupported compressed form).
std::optional<DdsLayout> ddsLayout(const std::string& head, DdsProblem& problem, std::string& fourCC);

// Decodes one stored row (`bytes`, layout.rowBytes of them) into
// width x pixelRowsPerRow pixels 0xFFRRGGBB, row after row (alpha left out).
void decodeDdsRow(const DdsLayout& layout, const unsigned char* bytes, std::uint32_t* pixels);

// Lines of 16 bytes: offset (8 hex digits), the bytes in hex (a gap after the
// eighth), and the printable ASCII characters between bars ("." for the others).
std::string hexDump(const std::string& bytes);

}  // namespace archive
