#pragma once
// The codec's settings as the settings file keeps them, read the same way by the
// window and by morapack-tool so that both decode an archive alike.

#include "archive/codec.h"

namespace platform {
class IniFile;
}

namespace archive {

struct StoredCodecSettings {
    CodecSettings codec;
    bool recompress = true;
};

// The mask codes ("マスク" / "コード１", "コード２", 0 when missing), the ring positions
// ("圧縮展開" / "展開時初期位置", "圧縮時初期位置", 4078 when missing, low 12 bits kept)
// and "再圧縮実行" (true when missing).
StoredCodecSettings readCodecSettings(const platform::IniFile& ini);

// The keys of what the window writes back.
extern const char* const kCodecSection;     // "圧縮展開"
extern const char* const kRecompressKey;    // "再圧縮実行"

}  // namespace archive
