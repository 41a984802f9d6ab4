#include "tool/settings.h"

#include <unistd.h>

#include "archive/codec_settings.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/program_folder.h"

namespace tool {
namespace {

// The folder of the running program, from /proc (argv[0] may be a bare name found
// through PATH).
std::string ownFolder() {
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    return platform::folderPart(std::string(buffer, std::size_t(length)));
}

}  // namespace

std::string programFolder() { return platform::programFolder(ownFolder()); }

ToolSettings readSettings(const std::string& iniPath, const std::optional<archive::MaskCodes>& codes) {
    const archive::StoredCodecSettings stored = archive::readCodecSettings(platform::IniFile(iniPath));
    ToolSettings settings;
    settings.codec = stored.codec;
    if (codes) settings.codec.masks = *codes;
    settings.recompress = stored.recompress;
    return settings;
}

}  // namespace tool
