/*
 * Fills a StoredCodecSettings from the settings file in one pass, narrowing each number to what
 * its codec field can hold.
 */
#include "archive/codec_settings.h"

#include "platform/ini_file.h"

namespace archive {

const char* const kCodecSection = "圧縮展開";
const char* const kRecompressKey = "再圧縮実行";

namespace {

const char* const kMaskSection = "マスク";
constexpr int kDefaultRingStart = 4078;

}  // namespace

StoredCodecSettings readCodecSettings(const platform::IniFile& ini) {
    StoredCodecSettings stored;
    // A code of 0 leaves the XORed words unchanged.
    stored.codec.masks.LengthCode = std::uint32_t(ini.readInteger(kMaskSection, "コード１", 0));
    stored.codec.masks.BodyCode = std::uint32_t(ini.readInteger(kMaskSection, "コード２", 0));
    // The mask keeps the start inside the 4096-byte ring: 4096 becomes 0 and -1 becomes 4095.
    stored.codec.DecodeRingStart =
        std::uint16_t(ini.readInteger(kCodecSection, "展開時初期位置", kDefaultRingStart) & 0xFFF);
    stored.codec.EncodeRingStart =
        std::uint16_t(ini.readInteger(kCodecSection, "圧縮時初期位置", kDefaultRingStart) & 0xFFF);
    stored.recompress = ini.readBool(kCodecSection, kRecompressKey, true);
    return stored;
}

}  // namespace archive
