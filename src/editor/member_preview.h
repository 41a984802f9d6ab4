#pragma once
// What the preview shows of a member, without extracting it: a picture with its size
// and format, a WAVE sound described from its header, a text, or a hex dump of its
// first bytes; damaged content, a member outside its pack and a pack that another
// program changed since the archive was opened are told in words. A staged member
// shows its staged file: the content a save would write.
//
// previewMember reads the member (never more than what is shown) and touches nothing
// shared, so a window runs it on a worker thread. Pictures in general formats are
// decoded by the window's own readers (decodedImageInfo gives their line); the game's
// usual plain BMP textures are read and shrunk here, a few rows at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/member_read.h"

namespace editor {

class Texts;

// A picture is kept no larger than this on either side: enough for a preview window
// on most screens, and a 4096 x 4096 texture then costs 60 MB less to keep.
inline constexpr int kPreviewImageSide = 1024;

struct MemberPreview {
    enum class Kind {
        Image,    // `picture` holds it, or `imageBytes` for the window to decode
        Wave,     // `text` describes the sound
        Text,     // `text` is the member's text
        Binary,   // `text` is the hex dump
        Message,  // `text` says why nothing else is shown
    };
    Kind kind = Kind::Message;
    std::string info;  // the line under the name: size, format, description
    std::string text;
    // A plain BMP, read and shrunk to at most kPreviewImageSide a side.
    archive::ShrunkPicture picture;
    // Any other picture: its whole bytes for the window to decode, and the extension
    // of its name ("png"). The format is told from the bytes, unless
    // `formatByExtension`: TGA has no signature, its extension names the format.
    std::string imageBytes;
    std::string imageFormat;
    bool formatByExtension = false;
    std::string byteCount;  // "N bytes", for the info line of a decoded picture
};

// The preview of the member `name` (CP932) at `where`.
MemberPreview previewMember(const Texts& texts, const std::string& name, const archive::MemberLocation& where);

// A picture the window decoded: its info line ("PNG, 8 x 8, 96 bytes"). `format`: the
// reader's name of its format ("" : the extension's).
std::string decodedImageInfo(const Texts& texts, const MemberPreview& preview, const std::string& format, int width,
                             int height);
// A picture the window could not decode: the message, with the reader's own words.
std::string undecodableImageText(const Texts& texts, const std::string& readerReason);

}  // namespace editor
