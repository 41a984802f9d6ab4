// The preview's readers of a member's bytes, each against a reading of the formats
// done here apart from the code under test: sizes in 128 bits, a WAVE chunk walk of
// its own, a block average pixel by pixel, the hex dump parsed back.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "archive/failure.h"
#include "archive/member_content.h"
#include "archive/member_read.h"
#include "fuzz_check.h"
#include "input_targets.h"
#include "platform/cp932.h"

namespace fuzzing {
namespace {

using Wide = unsigned __int128;

std::uint32_t le16(const std::string& b, std::size_t at) {
    return std::uint32_t(static_cast<unsigned char>(b[at])) | std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 8;
}
std::uint32_t le32(const std::string& b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

bool startsWith(const std::string& bytes, const std::string& prefix, std::size_t at = 0) {
    return bytes.size() >= at + prefix.size() && bytes.compare(at, prefix.size(), prefix) == 0;
}

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::string escapeOf(unsigned char c) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string{'\\', 'x', digits[c >> 4], digits[c & 0x0F]};
}

// ---------------------------------------------------------------------------
// BMP

// The fields of a BMP header: BITMAPFILEHEADER, then BITMAPCOREHEADER (12 bytes:
// 16-bit unsigned sides) or BITMAPINFOHEADER and its successors (40 bytes and more:
// 32-bit signed sides, a negative height for rows stored from the top).
struct BmpFields {
    std::uint64_t offset = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
};

std::optional<BmpFields> bmpFields(const std::string& h) {
    if (h.size() < 26 || h[0] != 'B' || h[1] != 'M') return std::nullopt;
    BmpFields f;
    f.offset = le32(h, 10);
    const std::uint32_t infoSize = le32(h, 14);
    if (infoSize == 12) {
        f.width = le16(h, 18);
        f.height = le16(h, 20);
        f.bits = le16(h, 24);
    } else if (infoSize >= 40 && h.size() >= 34) {
        f.width = std::int32_t(le32(h, 18));
        f.height = std::int32_t(le32(h, 22));
        f.bits = le16(h, 28);
        f.compression = le32(h, 30);
    } else {
        return std::nullopt;
    }
    if (f.width <= 0 || f.bits == 0 || f.bits > 64) return std::nullopt;
    return f;
}

Wide wideRows(const BmpFields& f) { return Wide(f.height < 0 ? -Wide(f.height) : Wide(f.height)); }
Wide wideRowBytes(const BmpFields& f) { return (Wide(f.width) * f.bits + 31) / 32 * 4; }
bool unpacked(const BmpFields& f) { return f.compression == 0 || f.compression == 3 || f.compression == 6; }

// Where the pixels end in the member, as the header describes them, in 128 bits:
// no header field can make this wrap.
Wide widePixelEnd(const BmpFields& f) { return Wide(f.offset) + wideRowBytes(f) * wideRows(f); }

void checkBitmapLayout(const std::string& h) {
    const std::optional<BmpFields> fields = bmpFields(h);
    const std::optional<archive::BitmapLayout> layout = archive::bitmapLayout(h);
    FUZZ_CHECK(layout.has_value() == fields.has_value());
    if (!fields) {
        FUZZ_CHECK(!archive::isCutBitmap(h, 0));
        return;
    }
    FUZZ_CHECK(layout->pixelOffset == fields->offset);
    FUZZ_CHECK(layout->width == fields->width);
    FUZZ_CHECK(layout->height == fields->height);
    FUZZ_CHECK(layout->bitsPerPixel == fields->bits);
    FUZZ_CHECK(layout->compression == fields->compression);
    FUZZ_CHECK(Wide(layout->rowBytes) == wideRowBytes(*fields));
    FUZZ_CHECK(layout->rowBytes % 4 == 0);
    FUZZ_CHECK(Wide(layout->rowCount()) == wideRows(*fields));
    const Wide pixels = wideRowBytes(*fields) * wideRows(*fields);
    const std::optional<std::uint64_t> pixelBytes = layout->pixelBytes();
    if (!unpacked(*fields) || pixels > Wide(UINT64_MAX)) {
        FUZZ_CHECK(!pixelBytes);
    } else {
        FUZZ_CHECK(pixelBytes && Wide(*pixelBytes) == pixels);
    }

    // The cut-picture verdict for member lengths around every edge the header has.
    const Wide end = widePixelEnd(*fields);
    std::vector<std::uint64_t> lengths{0, 1, 54, h.size(), 0xFFFFFFFFull, UINT64_MAX};
    if (end <= Wide(UINT64_MAX)) {
        lengths.push_back(std::uint64_t(end));
        if (end > 0) lengths.push_back(std::uint64_t(end - 1));
    }
    if (pixels <= Wide(UINT64_MAX)) lengths.push_back(std::uint64_t(pixels));
    for (const std::uint64_t length : lengths) {
        const bool cut = archive::isCutBitmap(h, length);
        FUZZ_CHECK(cut == (unpacked(*fields) && end > Wide(length)));
        // A picture passed as whole describes no more bytes than the member holds.
        if (!cut && unpacked(*fields)) FUZZ_CHECK(pixelBytes && layout->pixelOffset + *pixelBytes <= length);
    }
}

// The picture shrunk by `step` as a plain block average of the member's bytes.
std::uint32_t blockAverage(const std::string& member, const archive::BitmapLayout& layout, std::uint64_t step,
                           std::uint64_t outX, std::uint64_t storedBlock) {
    const std::uint64_t rows = layout.rowCount();
    const std::uint64_t width = std::uint64_t(layout.width);
    const std::uint64_t bytesPerPixel = layout.bitsPerPixel / 8;
    std::uint64_t sum[3] = {0, 0, 0};
    std::uint64_t n = 0;
    for (std::uint64_t y = storedBlock * step; y < std::min(rows, (storedBlock + 1) * step); ++y) {
        for (std::uint64_t x = outX * step; x < std::min(width, (outX + 1) * step); ++x) {
            const std::size_t at = std::size_t(layout.pixelOffset + y * layout.rowBytes + x * bytesPerPixel);
            sum[0] += static_cast<unsigned char>(member[at + 2]);
            sum[1] += static_cast<unsigned char>(member[at + 1]);
            sum[2] += static_cast<unsigned char>(member[at]);
            ++n;
        }
    }
    FUZZ_CHECK(n > 0);
    return 0xFF000000u | std::uint32_t(sum[0] / n) << 16 | std::uint32_t(sum[1] / n) << 8 | std::uint32_t(sum[2] / n);
}

struct Read {
    std::uint64_t offset;
    std::size_t count;
};

// The shrink over the member's own bytes, every read recorded. `failAt`: the read
// (counted from 1) that fails with EIO, or comes back short when `shortRead`; 0 for
// none.
archive::MaybeFailure shrink(const std::string& member, const archive::BitmapLayout& layout, int maxSide,
                             std::size_t readBytes, std::size_t failAt, bool shortRead, std::vector<Read>& reads,
                             archive::ShrunkPicture& picture) {
    const archive::MemberSpanReader read = [&](std::uint64_t offset, std::size_t count, std::string& bytes) {
        reads.push_back({offset, count});
        bytes.clear();
        if (reads.size() == failAt && !shortRead) return EIO;
        if (offset < member.size()) bytes = member.substr(std::size_t(offset), count);
        if (reads.size() == failAt && !bytes.empty()) bytes.pop_back();
        return 0;
    };
    return archive::shrinkPlainBitmap(layout, member.size(), maxSide, readBytes, read, "member", picture);
}

void checkShrink(const std::string& member) {
    const std::optional<archive::BitmapLayout> layout = archive::bitmapLayout(member);
    if (!layout) return;
    // The file header's two reserved words choose the largest side and the read size:
    // picture readers ignore them, so the fuzzer may turn them freely.
    const int maxSide = le16(member, 6) == 0 ? 1024 : int(le16(member, 6));
    const std::size_t readBytes = le16(member, 8);
    const bool plain = layout->compression == 0 && (layout->bitsPerPixel == 24 || layout->bitsPerPixel == 32);
    std::vector<Read> reads;
    archive::ShrunkPicture picture;
    const archive::MaybeFailure failure = shrink(member, *layout, maxSide, readBytes, 0, false, reads, picture);
    if (!plain || archive::isCutBitmap(member, member.size())) {
        // Refused before a byte is read.
        FUZZ_CHECK(failure && failure->code == archive::ErrorCode::ContentRead);
        FUZZ_CHECK(reads.empty());
        return;
    }
    FUZZ_CHECK(!failure);

    const std::uint64_t width = std::uint64_t(layout->width);
    const std::uint64_t rows = layout->rowCount();
    const std::uint64_t bytesPerPixel = layout->bitsPerPixel / 8;
    const std::uint64_t pixelEnd = layout->pixelOffset + *layout->pixelBytes();

    // Each read at most the read size (or one pixel), inside the pixels, after the one
    // before; together every pixel and no more than the rows.
    std::uint64_t total = 0;
    std::uint64_t previousEnd = layout->pixelOffset;
    for (const Read& r : reads) {
        FUZZ_CHECK(r.count > 0);
        FUZZ_CHECK(r.count <= std::max<std::uint64_t>(readBytes, bytesPerPixel));
        FUZZ_CHECK(r.offset >= previousEnd);
        FUZZ_CHECK(r.offset + r.count <= pixelEnd);
        previousEnd = r.offset + r.count;
        total += r.count;
    }
    FUZZ_CHECK(total >= width * bytesPerPixel * rows);
    FUZZ_CHECK(total <= layout->rowBytes * rows);

    // The smallest whole step that brings both sides to at most maxSide.
    const std::uint64_t step = std::uint64_t(picture.step);
    const std::uint64_t longer = std::max(width, rows);
    const std::uint64_t side = std::uint64_t(maxSide);
    FUZZ_CHECK(step >= 1);
    FUZZ_CHECK((longer + step - 1) / step <= side);
    FUZZ_CHECK(step == 1 || (longer + step - 2) / (step - 1) > side);
    FUZZ_CHECK(std::uint64_t(picture.width) == (width + step - 1) / step);
    FUZZ_CHECK(std::uint64_t(picture.height) == (rows + step - 1) / step);
    FUZZ_CHECK(picture.pixels.size() == std::size_t(picture.width) * std::size_t(picture.height));
    for (std::uint64_t y = 0; y < std::uint64_t(picture.height); ++y) {
        // The first stored rows are the bottom ones unless the height is negative.
        const std::uint64_t storedBlock = layout->height < 0 ? y : std::uint64_t(picture.height) - 1 - y;
        for (std::uint64_t x = 0; x < std::uint64_t(picture.width); ++x)
            FUZZ_CHECK(picture.pixels[std::size_t(y * std::uint64_t(picture.width) + x)] ==
                       blockAverage(member, *layout, step, x, storedBlock));
    }

    // A read that fails, or comes back short, stops the shrink with its reason.
    if (reads.empty()) return;
    const std::size_t failAt = 1 + member.size() % reads.size();
    for (const bool shortRead : {false, true}) {
        std::vector<Read> again;
        archive::ShrunkPicture ignored;
        const archive::MaybeFailure stopped = shrink(member, *layout, maxSide, readBytes, failAt, shortRead, again, ignored);
        FUZZ_CHECK(stopped.has_value());
        FUZZ_CHECK(stopped->code == (shortRead ? archive::ErrorCode::ContentRead : archive::ErrorCode::ContentOpen));
        FUZZ_CHECK(stopped->systemError == (shortRead ? 0 : EIO));
        FUZZ_CHECK(stopped->path == "member");
        FUZZ_CHECK(again.size() == failAt);
    }
}

// ---------------------------------------------------------------------------
// TGA

void checkTga(const std::string& bytes) {
    static const std::string signature("TRUEVISION-XFILE.\0", 18);
    const std::string footed = archive::tgaWithFooter(bytes);
    FUZZ_CHECK(startsWith(footed, bytes));
    FUZZ_CHECK(footed.size() >= 26 && footed.compare(footed.size() - 18, 18, signature) == 0);
    if (footed.size() == bytes.size()) {
        FUZZ_CHECK(bytes.size() >= 26);
    } else {
        FUZZ_CHECK(footed.size() == bytes.size() + 26);
        FUZZ_CHECK(footed.compare(bytes.size(), 8, std::string(8, '\0')) == 0);
    }
    // A footer once there is never added twice.
    FUZZ_CHECK(archive::tgaWithFooter(footed) == footed);
}

// ---------------------------------------------------------------------------
// WAVE

struct WaveExpectation {
    archive::WaveProblem problem = archive::WaveProblem::None;
    archive::WaveInfo info;
    Wide dataStart = 0;  // where the data chunk's bytes start
};

// The chunks of a RIFF WAVE file walked in 128 bits: "fmt " gives the format (16 bytes
// at least, channels and rate not 0; WAVE_FORMAT_EXTENSIBLE names its sub-format), the
// first "data" chunk ends the walk. Chunks are padded to even lengths.
WaveExpectation walkWave(const std::string& h, std::uint64_t memberLength) {
    WaveExpectation e;
    if (!startsWith(h, "RIFF") || !startsWith(h, "WAVE", 8)) {
        e.problem = archive::WaveProblem::NotRiffWave;
        return e;
    }
    bool format = false;
    for (Wide at = 12; at + 8 <= Wide(h.size());) {
        const std::size_t pos = std::size_t(at);
        const std::uint32_t size = le32(h, pos + 4);
        const Wide body = at + 8;
        if (h.compare(pos, 4, "fmt ") == 0) {
            if (size < 16 || body + 16 > Wide(h.size())) {
                e.problem = archive::WaveProblem::BadFormat;
                return e;
            }
            const std::size_t b = std::size_t(body);
            e.info.formatTag = std::uint16_t(le16(h, b));
            e.info.channels = std::uint16_t(le16(h, b + 2));
            e.info.sampleRate = le32(h, b + 4);
            e.info.byteRate = le32(h, b + 8);
            e.info.blockAlign = std::uint16_t(le16(h, b + 12));
            e.info.bitsPerSample = std::uint16_t(le16(h, b + 14));
            if (e.info.formatTag == 0xFFFE && size >= 40 && body + 26 <= Wide(h.size()))
                e.info.formatTag = std::uint16_t(le16(h, b + 24));
            if (e.info.channels == 0 || e.info.sampleRate == 0) {
                e.problem = archive::WaveProblem::BadFormat;
                return e;
            }
            format = true;
        } else if (h.compare(pos, 4, "data") == 0) {
            const Wide available = Wide(memberLength) > body ? Wide(memberLength) - body : 0;
            const Wide claimed = size == 0 || size == 0xFFFFFFFFu ? available : Wide(size);
            e.info.dataFound = true;
            e.info.dataBytes = std::uint64_t(std::min(claimed, available));
            e.info.dataCut = claimed > available;
            e.dataStart = body;
            break;
        }
        at = body + size + (size & 1u);
    }
    if (!format) e.problem = archive::WaveProblem::NoFormat;
    return e;
}

void checkWave(const std::string& h) {
    for (const std::uint64_t length : {std::uint64_t(h.size()), std::uint64_t(h.size()) + 1,
                                       std::uint64_t(h.size()) + 4096, std::uint64_t(0xFFFFFFFFu)}) {
        if (length < h.size()) continue;
        archive::WaveProblem problem = archive::WaveProblem::None;
        const std::optional<archive::WaveInfo> info = archive::parseWaveHeader(h, length, problem);
        const WaveExpectation e = walkWave(h, length);
        FUZZ_CHECK(problem == e.problem);
        FUZZ_CHECK(info.has_value() == (e.problem == archive::WaveProblem::None));
        if (!info) continue;
        FUZZ_CHECK(info->formatTag == e.info.formatTag);
        FUZZ_CHECK(info->channels == e.info.channels && info->channels != 0);
        FUZZ_CHECK(info->sampleRate == e.info.sampleRate && info->sampleRate != 0);
        FUZZ_CHECK(info->byteRate == e.info.byteRate);
        FUZZ_CHECK(info->blockAlign == e.info.blockAlign);
        FUZZ_CHECK(info->bitsPerSample == e.info.bitsPerSample);
        FUZZ_CHECK(info->dataFound == e.info.dataFound);
        FUZZ_CHECK(info->dataBytes == e.info.dataBytes);
        FUZZ_CHECK(info->dataCut == e.info.dataCut);
        // The data described never reaches past the member.
        if (info->dataFound) FUZZ_CHECK(e.dataStart + info->dataBytes <= std::max(Wide(length), e.dataStart));
        else FUZZ_CHECK(info->dataBytes == 0);

        const std::optional<double> seconds = info->seconds();
        if (seconds) FUZZ_CHECK(std::isfinite(*seconds) && *seconds >= 0);
        const std::string described = archive::describeWave(*info);
        FUZZ_CHECK(startsWith(described, archive::waveFormatName(info->formatTag) + ", "));
        FUZZ_CHECK((described.find("(data cut short)") != std::string::npos) == (seconds && info->dataCut));
    }
}

// ---------------------------------------------------------------------------
// Kinds, text and hex

bool hasImageSignature(const std::string& h) {
    if (startsWith(h, "BM") && h.size() >= 18) {
        const std::uint32_t info = le32(h, 14);
        if (info == 12 || info == 40 || info == 52 || info == 56 || info == 64 || info == 108 || info == 124) return true;
    }
    return startsWith(h, "\x89PNG\r\n\x1a\n") || startsWith(h, "\xFF\xD8\xFF") || startsWith(h, "GIF87a") ||
           startsWith(h, "GIF89a");
}

// UTF-8 text holds a character no text file holds: a control character but tab, line
// feed, form feed, carriage return and 0x1A, DEL, or a C1 control (U+0080..U+009F).
bool holdsForeignControl(const std::string& utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r' && c != 0x1A) return true;
        if (c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) return true;
    }
    return false;
}

bool isValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t n;
        std::uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        if (c >= 0xC2 && c <= 0xDF) { n = 1; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { n = 2; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { n = 3; cp = c & 0x07; }
        else return false;
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= text.size()) return false;
            const unsigned char t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = cp << 6 | (t & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::string extensionOf(const std::string& name) {
    const std::size_t slash = name.find_last_of("\\/");
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    const std::size_t dot = last.rfind('.');
    return dot == std::string::npos ? std::string() : lowerAscii(last.substr(dot));
}

void checkKinds(const std::string& h) {
    using archive::ContentKind;
    const bool image = hasImageSignature(h);
    const bool wave = startsWith(h, "RIFF") && startsWith(h, "WAVE", 8);
    const bool mesh = startsWith(h, "xof ") && h.size() >= 12;
    static const char* const names[] = {"", "a.dat", "dir.bmp\\member", "A.BMP", "pic.Jpeg", "x.tga",
                                        "s.WAV", "dir\\s.wav", "readme.TXT", "c.csv", "m.x", "noext."};
    for (const bool complete : {true, false}) {
        const ContentKind byContent = archive::classifyMember("", h, complete);
        for (const char* name : names) {
            const std::string ext = extensionOf(name);
            const ContentKind kind = archive::classifyMember(name, h, complete);
            if (ext == ".bmp" || ext == ".tga" || ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".gif" || image)
                FUZZ_CHECK(kind == ContentKind::Image);
            else if (ext == ".wav" || wave)
                FUZZ_CHECK(kind == ContentKind::Wave);
            else if (ext == ".txt" || ext == ".ini" || ext == ".csv")
                FUZZ_CHECK(kind == ContentKind::Text);
            else
                FUZZ_CHECK(kind == byContent);  // only the bytes decide
        }
        if (image || wave) {
            FUZZ_CHECK(byContent == (image ? ContentKind::Image : ContentKind::Wave));
        } else if (mesh) {
            FUZZ_CHECK(byContent == (startsWith(h, "txt ", 8) ? ContentKind::Text : ContentKind::Binary));
        } else {
            // Text exactly when every byte is CP932 and no character is a control
            // character a text file does not hold.
            const std::optional<std::string> decoded = platform::cp932ToUtf8Strict(h, !complete);
            const bool text = !h.empty() && decoded && !holdsForeignControl(*decoded);
            FUZZ_CHECK((byContent == ContentKind::Text) == text);
            FUZZ_CHECK(byContent == (text ? ContentKind::Text : ContentKind::Binary));
            if (text) FUZZ_CHECK(!holdsForeignControl(archive::memberText(h, complete)));
        }
    }
}

void checkText(const std::string& h) {
    std::size_t lineEnds = 0;
    for (std::size_t i = 0; i < h.size(); ++i)
        if (h[i] == '\n' || (h[i] == '\r' && (i + 1 == h.size() || h[i + 1] != '\n'))) ++lineEnds;
    const std::string whole = archive::memberText(h, true);
    const std::string cut = archive::memberText(h, false);
    for (const std::string* text : {&whole, &cut}) {
        FUZZ_CHECK(isValidUtf8(*text));
        FUZZ_CHECK(text->find('\r') == std::string::npos);
        FUZZ_CHECK(std::size_t(std::count(text->begin(), text->end(), '\n')) == lineEnds);
    }
    // Bytes read up to a cut differ from a whole member at most in a last lead byte,
    // which a cut leaves out.
    FUZZ_CHECK(startsWith(whole, cut));
    const std::string rest = whole.substr(cut.size());
    const unsigned char last = h.empty() ? 0 : static_cast<unsigned char>(h.back());
    FUZZ_CHECK(rest.empty() || (isLeadByte(last) && rest == escapeOf(last)));
    // When the whole member's text is that of all bytes but the last, then the last
    // byte shown alone, that byte is a character cut in two: left out of a cut text.
    if (!h.empty() && isLeadByte(last)) {
        const std::string shorter = archive::memberText(h.substr(0, h.size() - 1), true);
        if (whole == shorter + escapeOf(last)) FUZZ_CHECK(cut == shorter);
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The dump read back: one line per 16 bytes, its offset, the bytes in two columns of
// eight, and the characters between bars.
void checkHexDump(const std::string& bytes) {
    const std::string dump = archive::hexDump(bytes);
    const std::size_t lines = (bytes.size() + 15) / 16;
    FUZZ_CHECK(std::size_t(std::count(dump.begin(), dump.end(), '\n')) == lines);
    FUZZ_CHECK(dump.empty() || dump.back() == '\n');
    std::size_t begin = 0;
    for (std::size_t k = 0; k < lines; ++k) {
        const std::size_t end = dump.find('\n', begin);
        const std::string line = dump.substr(begin, end - begin);
        begin = end + 1;
        const std::size_t count = std::min<std::size_t>(16, bytes.size() - 16 * k);
        FUZZ_CHECK(line.size() == 62 + count);
        std::uint64_t offset = 0;
        for (int i = 0; i < 8; ++i) {
            FUZZ_CHECK(hexDigit(line[std::size_t(i)]) >= 0);
            offset = offset * 16 + std::uint64_t(hexDigit(line[std::size_t(i)]));
        }
        FUZZ_CHECK(offset == 16 * k);
        FUZZ_CHECK(line.compare(8, 2, "  ") == 0 && line[34] == ' ');
        for (std::size_t i = 0; i < 16; ++i) {
            const std::size_t at = 10 + 3 * i + (i >= 8 ? 1 : 0);
            FUZZ_CHECK(line[at + 2] == ' ');
            if (i >= count) {
                FUZZ_CHECK(line.compare(at, 2, "  ") == 0);
                continue;
            }
            const unsigned char b = static_cast<unsigned char>(bytes[16 * k + i]);
            FUZZ_CHECK(hexDigit(line[at]) == (b >> 4) && hexDigit(line[at + 1]) == (b & 0x0F));
            FUZZ_CHECK(line[61 + i] == ((b >= 0x20 && b < 0x7F) ? char(b) : '.'));
        }
        FUZZ_CHECK(line.compare(59, 2, " |") == 0 && line.back() == '|');
    }
    FUZZ_CHECK(begin == dump.size());
}

}  // namespace

void contentTarget(const std::uint8_t* data, std::size_t size) {
    const std::string member(reinterpret_cast<const char*>(data), size);
    checkKinds(member);
    checkBitmapLayout(member);
    checkShrink(member);
    checkTga(member);
    checkWave(member);
    checkText(member);
    checkHexDump(member.substr(0, archive::kHexDumpBytes));
}

}  // namespace fuzzing
