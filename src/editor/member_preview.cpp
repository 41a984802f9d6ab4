#include "editor/member_preview.h"

#include <new>
#include <optional>

#include "archive/member_content.h"
#include "archive/staging.h"
#include "editor/texts.h"
#include "platform/paths.h"

namespace editor {
namespace {

std::string byteCount(const Texts& texts, std::uint64_t bytes) { return texts(TextId::ByteCount, Texts::grouped(bytes)); }

MemberPreview message(const std::string& info, const std::string& text) {
    MemberPreview preview;
    preview.kind = MemberPreview::Kind::Message;
    preview.info = info;
    preview.text = text;
    return preview;
}

// The extension of a member name, without its dot ("tga").
std::string extensionOf(const std::string& name) {
    const std::string extension = archive::memberExtension(name);
    return extension.empty() ? extension : extension.substr(1);
}

std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// Plain 24- and 32-bit BMP pictures, the game's usual textures, are read a few rows at
// a time and shrunk as they are read: a general reader holds the whole file and the
// whole picture, several times over, which takes over a second at 4096 x 4096.
std::optional<MemberPreview> plainBitmap(const Texts& texts, const archive::MemberLocation& where,
                                         const archive::MemberHead& head, const std::string& size) {
    const std::optional<archive::BitmapLayout> layout = archive::bitmapLayout(head.bytes);
    if (!layout || layout->compression != 0 || (layout->bitsPerPixel != 24 && layout->bitsPerPixel != 32) ||
        layout->width > 65535 || layout->height > 65535 || layout->height < -65535 || layout->height == 0)
        return std::nullopt;
    MemberPreview preview;
    if (const archive::MaybeFailure failure =
            archive::readPlainBitmapShrunk(where, *layout, kPreviewImageSide, preview.picture))
        return message(size, texts.failureText(*failure));
    preview.kind = MemberPreview::Kind::Image;
    const std::int64_t rows = layout->height < 0 ? -layout->height : layout->height;
    preview.info = texts(TextId::BitmapInfo, layout->width, rows, layout->bitsPerPixel, size);
    preview.byteCount = size;
    return preview;
}

// A DDS texture, read and shrunk here a row of blocks at a time (no reader of the
// window's knows the format).
std::optional<MemberPreview> ddsTexture(const Texts& texts, const archive::MemberLocation& where,
                                        const archive::MemberHead& head, const std::string& size) {
    archive::DdsProblem problem = archive::DdsProblem::None;
    std::string form;
    const std::optional<archive::DdsLayout> layout = archive::ddsLayout(head.bytes, problem, form);
    if (problem == archive::DdsProblem::NotDds) return std::nullopt;
    if (!layout)
        return message(size, undecodableImageText(texts, problem == archive::DdsProblem::Unsupported ? "DDS " + form : ""));
    MemberPreview preview;
    if (const archive::MaybeFailure failure = archive::readDdsShrunk(where, *layout, kPreviewImageSide, preview.picture))
        return message(size, failure->code == archive::ErrorCode::ContentRead ? texts(TextId::ImageDamaged)
                                                                              : texts.failureText(*failure));
    preview.kind = MemberPreview::Kind::Image;
    preview.info = texts(TextId::ImageInfo, "DDS " + layout->formatName(), layout->width, layout->height, size);
    preview.byteCount = size;
    return preview;
}

MemberPreview image(const Texts& texts, const std::string& name, const archive::MemberLocation& where,
                    const archive::MemberHead& head) {
    const std::string size = byteCount(texts, head.length);
    if (std::optional<MemberPreview> dds = ddsTexture(texts, where, head, size)) return *dds;
    if (head.length > archive::kImageReadLimit) return message(size, texts(TextId::ImageTooLarge));
    if (archive::isCutBitmap(head.bytes, head.length)) return message(size, texts(TextId::ImageDamaged));
    if (std::optional<MemberPreview> plain = plainBitmap(texts, where, head, size)) return *plain;
    archive::MemberHead whole = head;
    if (whole.bytes.size() < head.length) {
        whole = archive::readMemberHead(where, head.length);
        if (whole.failure) return message(size, texts.failureText(*whole.failure));
    }
    MemberPreview preview;
    preview.kind = MemberPreview::Kind::Image;
    preview.byteCount = size;
    preview.info = size;
    // TGA has no signature: its extension names the format; other formats are told
    // from their first bytes.
    preview.imageFormat = extensionOf(name);
    preview.formatByExtension = preview.imageFormat == "tga";
    preview.imageBytes = preview.formatByExtension ? archive::tgaWithFooter(std::move(whole.bytes)) : std::move(whole.bytes);
    return preview;
}

}  // namespace

MemberPreview previewMember(const Texts& texts, const std::string& name, const archive::MemberLocation& where) {
    try {
        const archive::MemberHead head = archive::readMemberHead(where, archive::kContentHeadBytes);
        if (head.failure) return message(byteCount(texts, where.length), texts.failureText(*head.failure));
        const bool complete = head.bytes.size() == head.length;
        const std::string size = byteCount(texts, head.length);
        MemberPreview preview;
        switch (archive::classifyMember(name, head.bytes, complete)) {
        case archive::ContentKind::Image:
            return image(texts, name, where, head);
        case archive::ContentKind::Wave: {
            archive::WaveProblem problem = archive::WaveProblem::None;
            const std::optional<archive::WaveInfo> wave = archive::parseWaveHeader(head.bytes, head.length, problem);
            if (!wave) return message(texts(TextId::WaveInfo, size), texts(TextId::WaveDamaged));
            preview.kind = MemberPreview::Kind::Wave;
            preview.info = texts(TextId::WaveInfo, size);
            preview.text = archive::describeWave(*wave);
            return preview;
        }
        case archive::ContentKind::Text:
            preview.kind = MemberPreview::Kind::Text;
            preview.info = texts(TextId::TextInfo, size) +
                           (complete ? std::string() : texts(TextId::FirstBytesShown, Texts::grouped(head.bytes.size())));
            preview.text = archive::memberText(head.bytes, complete);
            return preview;
        case archive::ContentKind::Binary: {
            const std::string shown = head.bytes.substr(0, archive::kHexDumpBytes);
            preview.kind = MemberPreview::Kind::Binary;
            preview.info = size + (shown.size() < head.length ? texts(TextId::FirstBytesShown, Texts::grouped(shown.size()))
                                                              : std::string());
            preview.text = archive::hexDump(shown);
            return preview;
        }
        }
        return preview;
    } catch (const std::bad_alloc&) {
        return message(byteCount(texts, where.length),
                       texts.failureText({archive::ErrorCode::OutOfMemory, archive::Operation::CreateFile}));
    }
}

std::string decodedImageInfo(const Texts& texts, const MemberPreview& preview, const std::string& format, int width,
                             int height) {
    return texts(TextId::ImageInfo, upperAscii(format.empty() ? preview.imageFormat : format), width, height,
                 preview.byteCount);
}

std::string undecodableImageText(const Texts& texts, const std::string& readerReason) {
    return texts(TextId::ImageDamaged) + (readerReason.empty() ? std::string() : texts(TextId::ImageReaderReason, readerReason));
}

}  // namespace editor
