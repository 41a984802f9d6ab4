#include "archive/member_content.h"

#include <cstdio>

#include "archive/staging.h"
#include "platform/cp932.h"
#include "platform/paths.h"
#include "platform/text_encoding.h"

namespace archive {
namespace {

std::uint16_t le16(const std::string& b, std::size_t at) {
    return std::uint16_t(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

std::uint32_t le32(const std::string& b, std::size_t at) {
    return std::uint32_t(le16(b, at)) | std::uint32_t(le16(b, at + 2)) << 16;
}

bool startsWith(const std::string& bytes, const char* prefix, std::size_t at = 0) {
    const std::string p(prefix);
    return bytes.size() >= at + p.size() && bytes.compare(at, p.size(), p) == 0;
}

bool hasImageSignature(const std::string& head) {
    if (startsWith(head, "DDS ") && head.size() >= 8 && le32(head, 4) == 124) return true;
    // A BMP file: "BM" and a known size of its info header at byte 14.
    if (startsWith(head, "BM") && head.size() >= 18) {
        const std::uint32_t infoSize = le32(head, 14);
        if (infoSize == 12 || infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64 ||
            infoSize == 108 || infoSize == 124)
            return true;
    }
    return startsWith(head, "\x89PNG\r\n\x1a\n") || startsWith(head, "\xFF\xD8\xFF") || startsWith(head, "GIF87a") ||
           startsWith(head, "GIF89a");
}

bool isRiffWave(const std::string& head) { return startsWith(head, "RIFF") && startsWith(head, "WAVE", 8); }

// Control characters a text file holds: tab, line feed, form feed, carriage return,
// and the end-of-file mark that old editors put at the end.
bool isTextControl(unsigned char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == 0x1A; }

// The bytes as Unicode text when their encoding is one of Unicode's (a byte-order
// mark, or UTF-8 by the settings file's rule), as UTF-8; a character cut by the end of
// bytes that stop before the member does is left out.
std::optional<std::string> unicodeText(const std::string& head, bool complete) {
    std::string bytes = head;
    if (!complete) {
        // The last character may have lost its end to the cut.
        const platform::TextEncoding encoding = platform::textEncodingOf(bytes);
        if (encoding == platform::TextEncoding::Utf16Le || encoding == platform::TextEncoding::Utf16Be) {
            if (bytes.size() % 2) bytes.pop_back();
        } else {
            for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
                const unsigned char c = static_cast<unsigned char>(bytes[bytes.size() - back]);
                if ((c & 0xC0) == 0x80) continue;  // a continuation byte
                const std::size_t needed = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                if (needed > back) bytes.resize(bytes.size() - back);
                break;
            }
        }
    }
    switch (platform::textEncodingOf(bytes)) {
    case platform::TextEncoding::Utf8WithMark: {
        std::string text = bytes.substr(3);
        if (!platform::isValidUtf8(text)) return std::nullopt;
        return text;
    }
    case platform::TextEncoding::Utf8: return bytes;
    case platform::TextEncoding::Utf16Le: return platform::utf16ToUtf8(std::string_view(bytes).substr(2), false);
    case platform::TextEncoding::Utf16Be: return platform::utf16ToUtf8(std::string_view(bytes).substr(2), true);
    default: return std::nullopt;
    }
}

bool decodesAsText(const std::string& head, bool complete) {
    if (head.empty()) return false;
    std::optional<std::string> text = unicodeText(head, complete);
    if (!text) text = platform::cp932ToUtf8Strict(head, !complete);
    if (!text) return false;
    for (std::size_t i = 0; i < text->size(); ++i) {
        const unsigned char c = static_cast<unsigned char>((*text)[i]);
        if ((c < 0x20 && !isTextControl(c)) || c == 0x7F) return false;
        // C1 controls (U+0080..U+009F), which CP932 maps some single bytes to.
        if (c == 0xC2 && i + 1 < text->size()) {
            const unsigned char next = static_cast<unsigned char>((*text)[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return false;
        }
    }
    return true;
}


// Text with bytes that are not CP932 in it, those bytes shown as "\xNN". A lead byte
// at the end of bytes that stop before the member does lost its second byte to the
// cut: it is left out, as it is from text without such bytes, not shown as a byte.
std::string shownWithEscapes(const std::string& head, bool complete) {
    std::string decoded = platform::cp932ToUtf8(head);
    if (complete || head.empty() || !platform::isCp932LeadByte(static_cast<unsigned char>(head.back()))) return decoded;
    static const char digits[] = "0123456789ABCDEF";
    const unsigned char last = static_cast<unsigned char>(head.back());
    const std::string escape{'\\', 'x', digits[last >> 4], digits[last & 0x0F]};
    // The escape at the very end stands for the last byte alone: had it been the
    // second byte of a character, the text would end in that character.
    if (decoded.size() >= escape.size() && decoded.compare(decoded.size() - escape.size(), escape.size(), escape) == 0)
        decoded.resize(decoded.size() - escape.size());
    return decoded;
}

}  // namespace

ContentKind classifyMember(const std::string& name, const std::string& head, bool complete) {
    const std::string extension = memberExtension(name);
    if (extension == ".bmp" || extension == ".tga" || extension == ".png" || extension == ".jpg" ||
        extension == ".jpeg" || extension == ".gif" || extension == ".dds" || hasImageSignature(head))
        return ContentKind::Image;
    if (extension == ".wav" || isRiffWave(head)) return ContentKind::Wave;
    if (extension == ".txt" || extension == ".ini" || extension == ".csv") return ContentKind::Text;
    // DirectX meshes: "xof 0302txt 0032" is the text form, "bin " or "bzip" others.
    if (startsWith(head, "xof ") && head.size() >= 12) return startsWith(head, "txt ", 8) ? ContentKind::Text : ContentKind::Binary;
    return decodesAsText(head, complete) ? ContentKind::Text : ContentKind::Binary;
}

bool BitmapLayout::isPacked() const { return compression != 0 && compression != 3 && compression != 6; }

std::uint64_t BitmapLayout::rowCount() const {
    // Negated as unsigned: the most negative height has no positive counterpart.
    return height < 0 ? 0 - std::uint64_t(height) : std::uint64_t(height);
}

std::optional<std::uint64_t> BitmapLayout::pixelBytes() const {
    if (isPacked()) return std::nullopt;
    const std::uint64_t rows = rowCount();
    if (rows != 0 && rowBytes > UINT64_MAX / rows) return std::nullopt;
    return rowBytes * rows;
}

std::optional<BitmapLayout> bitmapLayout(const std::string& head) {
    if (!startsWith(head, "BM") || head.size() < 26) return std::nullopt;
    BitmapLayout layout;
    layout.pixelOffset = le32(head, 10);
    const std::uint32_t infoSize = le32(head, 14);
    if (infoSize == 12) {
        layout.width = le16(head, 18);
        layout.height = le16(head, 20);
        layout.bitsPerPixel = le16(head, 24);
    } else if (infoSize >= 40 && head.size() >= 34) {
        layout.width = std::int32_t(le32(head, 18));
        layout.height = std::int32_t(le32(head, 22));
        layout.bitsPerPixel = le16(head, 28);
        layout.compression = le32(head, 30);
    } else {
        return std::nullopt;
    }
    if (layout.width <= 0 || layout.bitsPerPixel == 0 || layout.bitsPerPixel > 64) return std::nullopt;
    layout.rowBytes = (std::uint64_t(layout.width) * layout.bitsPerPixel + 31) / 32 * 4;
    return layout;
}

bool isCutBitmap(const std::string& head, std::uint64_t length) {
    const std::optional<BitmapLayout> layout = bitmapLayout(head);
    if (!layout || layout->isPacked()) return false;
    // Pixels of more than 64 bits' worth of bytes reach past any member.
    const std::optional<std::uint64_t> pixels = layout->pixelBytes();
    return !pixels || *pixels > length || layout->pixelOffset > length - *pixels;
}

std::string tgaWithFooter(std::string bytes) {
    static const std::string signature("TRUEVISION-XFILE.\0", 18);
    if (bytes.size() >= 26 && bytes.compare(bytes.size() - 18, 18, signature) == 0) return bytes;
    // Extension area and developer directory offsets (none), then the signature.
    bytes.append(8, '\0');
    bytes += signature;
    return bytes;
}

std::optional<double> WaveInfo::seconds() const {
    if (!dataFound) return std::nullopt;
    std::uint64_t rate = byteRate;
    if (rate == 0) rate = std::uint64_t(blockAlign) * sampleRate;
    if (rate == 0) return std::nullopt;
    return double(dataBytes) / double(rate);
}

std::optional<WaveInfo> parseWaveHeader(const std::string& head, std::uint64_t memberLength, WaveProblem& problem) {
    problem = WaveProblem::None;
    if (!isRiffWave(head)) {
        problem = WaveProblem::NotRiffWave;
        return std::nullopt;
    }
    WaveInfo info;
    bool formatFound = false;
    // The chunks after "RIFF" size "WAVE", each padded to an even length.
    std::size_t at = 12;
    while (at + 8 <= head.size()) {
        const std::string id = head.substr(at, 4);
        const std::uint32_t size = le32(head, at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > head.size()) {
                problem = WaveProblem::BadFormat;
                return std::nullopt;
            }
            info.formatTag = le16(head, body);
            info.channels = le16(head, body + 2);
            info.sampleRate = le32(head, body + 4);
            info.byteRate = le32(head, body + 8);
            info.blockAlign = le16(head, body + 12);
            info.bitsPerSample = le16(head, body + 14);
            // WAVE_FORMAT_EXTENSIBLE names the real format in its sub-format GUID.
            if (info.formatTag == 0xFFFE && size >= 40 && body + 26 <= head.size()) info.formatTag = le16(head, body + 24);
            if (info.channels == 0 || info.sampleRate == 0) {
                problem = WaveProblem::BadFormat;
                return std::nullopt;
            }
            formatFound = true;
        } else if (id == "data") {
            info.dataFound = true;
            const std::uint64_t available = memberLength > body ? memberLength - body : 0;
            // Streams written before their length was known leave 0 or all ones.
            const std::uint64_t claimed = (size == 0 || size == 0xFFFFFFFFu) ? available : size;
            info.dataBytes = claimed < available ? claimed : available;
            info.dataCut = claimed > available;
            break;
        }
        at = body + std::size_t(size) + (size & 1u);
        if (at < body) break;  // a size that wraps around
    }
    if (!formatFound) {
        problem = WaveProblem::NoFormat;
        return std::nullopt;
    }
    return info;
}

std::string waveFormatName(std::uint16_t formatTag) {
    switch (formatTag) {
    case 0x0001: return "PCM";
    case 0x0002: return "MS ADPCM";
    case 0x0003: return "IEEE float";
    case 0x0006: return "A-law";
    case 0x0007: return "mu-law";
    case 0x0011: return "IMA ADPCM";
    case 0x0055: return "MPEG Layer 3";
    default: {
        char text[16];
        std::snprintf(text, sizeof text, "format 0x%04X", unsigned(formatTag));
        return text;
    }
    }
}

std::string describeWave(const WaveInfo& info) {
    std::string text = waveFormatName(info.formatTag);
    text += ", " + std::to_string(info.channels) + (info.channels == 1 ? " channel" : " channels");
    text += ", " + std::to_string(info.sampleRate) + " Hz";
    if (info.bitsPerSample != 0) text += ", " + std::to_string(info.bitsPerSample) + " bit";
    if (const std::optional<double> seconds = info.seconds()) {
        char duration[32];
        std::snprintf(duration, sizeof duration, ", %.2f s", *seconds);
        text += duration;
        if (info.dataCut) text += " (data cut short)";
    } else if (!info.dataFound) {
        text += ", no data chunk";
    }
    return text;
}

std::string memberText(const std::string& head, bool complete) {
    std::string decoded;
    if (std::optional<std::string> unicode = unicodeText(head, complete)) decoded = std::move(*unicode);
    else if (const std::optional<std::string> strict = platform::cp932ToUtf8Strict(head, !complete)) decoded = *strict;
    else decoded = shownWithEscapes(head, complete);
    std::string text;
    text.reserve(decoded.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] == '\r') {
            text += '\n';
            if (i + 1 < decoded.size() && decoded[i + 1] == '\n') ++i;
        } else {
            text += decoded[i];
        }
    }
    return text;
}

std::string hexDump(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve((bytes.size() / 16 + 1) * 80);
    for (std::size_t line = 0; line < bytes.size(); line += 16) {
        char offset[24];
        std::snprintf(offset, sizeof offset, "%08zX  ", line);
        out += offset;
        std::string ascii;
        for (std::size_t i = line; i < line + 16; ++i) {
            if (i == line + 8) out += ' ';
            if (i < bytes.size()) {
                const unsigned char c = static_cast<unsigned char>(bytes[i]);
                out += digits[c >> 4];
                out += digits[c & 0x0F];
                out += ' ';
                ascii += (c >= 0x20 && c < 0x7F) ? char(c) : '.';
            } else {
                out += "   ";
            }
        }
        out += " |" + ascii + "|\n";
    }
    return out;
}

// ---- DDS textures -----------------------------------------------------------------

namespace {

constexpr std::uint32_t kDdsHeaderSize = 124;
constexpr std::uint32_t kDdsPixelFormatSize = 32;
constexpr std::uint32_t kFourCcFlag = 0x4;
constexpr std::uint32_t kRgbFlag = 0x40;
// The largest side a DDS file may claim: DirectX's own limit is 16384.
constexpr std::uint32_t kLargestDdsSide = 65536;

// A channel of a masked pixel as 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t most = 0;  // the channel's largest value
    explicit Channel(std::uint32_t m) : mask(m) {
        if (!mask) return;
        while (!(mask >> shift & 1)) ++shift;
        most = mask >> shift;
    }
    std::uint32_t of(std::uint32_t pixel) const { return most ? ((pixel & mask) >> shift) * 255 / most : 0; }
};

// RGB 565 as 0xFFRRGGBB, each channel widened to 8 bits.
std::uint32_t fromRgb565(std::uint16_t c) {
    const std::uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t wa, std::uint32_t wb) {
    const std::uint32_t sum = wa + wb;
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((a >> shift & 0xFF) * wa + (b >> shift & 0xFF) * wb) / sum) << shift;
    return out;
}

// The colour part of a DXT block: two 565 colours and sixteen 2-bit indices. DXT1
// blocks whose first colour is not above the second have three colours and black.
void decodeColourBlock(const unsigned char* block, bool dxt1, std::uint32_t colours[16]) {
    const std::uint16_t c0 = std::uint16_t(block[0] | block[1] << 8);
    const std::uint16_t c1 = std::uint16_t(block[2] | block[3] << 8);
    std::uint32_t palette[4] = {fromRgb565(c0), fromRgb565(c1), 0, 0};
    if (!dxt1 || c0 > c1) {
        palette[2] = mix(palette[0], palette[1], 2, 1);
        palette[3] = mix(palette[0], palette[1], 1, 2);
    } else {
        palette[2] = mix(palette[0], palette[1], 1, 1);
        palette[3] = 0xFF000000u;
    }
    const std::uint32_t indices = std::uint32_t(block[4]) | std::uint32_t(block[5]) << 8 |
                                  std::uint32_t(block[6]) << 16 | std::uint32_t(block[7]) << 24;
    for (int i = 0; i < 16; ++i) colours[i] = palette[indices >> (2 * i) & 3];
}

}  // namespace

std::string DdsLayout::formatName() const {
    switch (format) {
    case DdsFormat::Dxt1: return "DXT1";
    case DdsFormat::Dxt3: return "DXT3";
    case DdsFormat::Dxt5: return "DXT5";
    default: return (bitsPerPixel == 32 ? "RGBA " : "RGB ") + std::to_string(bitsPerPixel) + " bit";
    }
}

std::optional<DdsLayout> ddsLayout(const std::string& head, DdsProblem& problem, std::string& fourCC) {
    problem = DdsProblem::NotDds;
    fourCC.clear();
    if (!startsWith(head, "DDS ")) return std::nullopt;
    problem = DdsProblem::Damaged;
    if (head.size() < 128 || le32(head, 4) != kDdsHeaderSize || le32(head, 76) != kDdsPixelFormatSize)
        return std::nullopt;
    DdsLayout layout;
    layout.height = le32(head, 12);
    layout.width = le32(head, 16);
    if (layout.width == 0 || layout.height == 0 || layout.width > kLargestDdsSide || layout.height > kLargestDdsSide)
        return std::nullopt;
    const std::uint32_t flags = le32(head, 80);
    if (flags & kFourCcFlag) {
        fourCC = head.substr(84, 4);
        std::uint64_t blockBytes = 16;
        if (fourCC == "DXT1") {
            layout.format = DdsFormat::Dxt1;
            blockBytes = 8;
        } else if (fourCC == "DXT3") {
            layout.format = DdsFormat::Dxt3;
        } else if (fourCC == "DXT5") {
            layout.format = DdsFormat::Dxt5;
        } else {
            problem = DdsProblem::Unsupported;
            return std::nullopt;
        }
        layout.pixelRowsPerRow = 4;
        layout.rowBytes = (std::uint64_t(layout.width) + 3) / 4 * blockBytes;
    } else if (flags & kRgbFlag) {
        layout.bitsPerPixel = le32(head, 88);
        layout.redMask = le32(head, 92);
        layout.greenMask = le32(head, 96);
        layout.blueMask = le32(head, 100);
        if (layout.bitsPerPixel != 24 && layout.bitsPerPixel != 32) {
            problem = DdsProblem::Unsupported;
            fourCC = "RGB " + std::to_string(layout.bitsPerPixel) + " bit";
            return std::nullopt;
        }
        // Masks that leave no colour, or reach past the pixel: nothing to show.
        const std::uint64_t all = std::uint64_t(layout.redMask) | layout.greenMask | layout.blueMask;
        if (all == 0 || (layout.bitsPerPixel == 24 && all > 0xFFFFFF)) return std::nullopt;
        layout.rowBytes = std::uint64_t(layout.width) * (layout.bitsPerPixel / 8);
    } else {
        problem = DdsProblem::Unsupported;
        return std::nullopt;
    }
    problem = DdsProblem::None;
    return layout;
}

void decodeDdsRow(const DdsLayout& layout, const unsigned char* bytes, std::uint32_t* pixels) {
    const std::uint32_t width = layout.width;
    if (layout.format == DdsFormat::Rgb) {
        const Channel red(layout.redMask), green(layout.greenMask), blue(layout.blueMask);
        const std::uint32_t step = layout.bitsPerPixel / 8;
        for (std::uint32_t x = 0; x < width; ++x, bytes += step) {
            std::uint32_t pixel = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16;
            if (step == 4) pixel |= std::uint32_t(bytes[3]) << 24;
            pixels[x] = 0xFF000000u | red.of(pixel) << 16 | green.of(pixel) << 8 | blue.of(pixel);
        }
        return;
    }
    // Blocks of 4 x 4 pixels; DXT3 and DXT5 keep their alpha in the block's first
    // eight bytes, before its colours.
    const bool dxt1 = layout.format == DdsFormat::Dxt1;
    const std::uint32_t blockBytes = dxt1 ? 8 : 16;
    const std::uint32_t blocks = (width + 3) / 4;
    std::uint32_t colours[16];
    for (std::uint32_t b = 0; b < blocks; ++b) {
        decodeColourBlock(bytes + b * blockBytes + (dxt1 ? 0 : 8), dxt1, colours);
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 4 && b * 4 + x < width; ++x)
                pixels[std::uint64_t(y) * width + b * 4 + x] = colours[y * 4 + x];
    }
}

}  // namespace archive
