#include "tool/settings.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/ini_file.h"
#include "platform/paths.h"

namespace tool {
namespace {

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The folder of the running program, from /proc (argv[0] may be a bare name found
// through PATH).
std::string ownFolder() {
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    return platform::folderPart(std::string(buffer, std::size_t(length)));
}

}  // namespace

std::string programFolder() {
    if (const char* home = std::getenv("MORAPACK_HOME"); home && *home) return withSlash(home);
    const std::string own = ownFolder();
    if (!own.empty() && ::access(own.c_str(), W_OK) == 0) return own;
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) data = withSlash(xdg);
    else if (const char* user = std::getenv("HOME"); user && *user) data = withSlash(user) + ".local/share/";
    return data + "morapack/";
}

ToolSettings readSettings(const std::string& iniPath, const std::optional<archive::MaskCodes>& codes) {
    const platform::IniFile ini(iniPath);
    ToolSettings settings;
    settings.codec.masks.LengthCode = std::uint32_t(ini.readInteger("マスク", "コード１", 0));
    settings.codec.masks.BodyCode = std::uint32_t(ini.readInteger("マスク", "コード２", 0));
    if (codes) settings.codec.masks = *codes;
    settings.codec.DecodeRingStart = std::uint16_t(ini.readInteger("圧縮展開", "展開時初期位置", 4078) & 0xFFF);
    settings.codec.EncodeRingStart = std::uint16_t(ini.readInteger("圧縮展開", "圧縮時初期位置", 4078) & 0xFFF);
    settings.recompress = ini.readBool("圧縮展開", "再圧縮実行", true);
    return settings;
}

}  // namespace tool
