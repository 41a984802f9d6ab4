#pragma once
// The game's install folder as Wine keeps it: HKEY_LOCAL_MACHINE lives as text in
// system.reg of the Wine prefix.

#include <string>

namespace platform {

// The prefix: $WINEPREFIX, or ~/.wine.
std::string defaultWinePrefix();

// Reads value `valueName` of `keyPath` (backslash-separated, below HKEY_LOCAL_MACHINE,
// any letter case) from <prefix>/system.reg, decoding Wine's string escapes. The
// empty string when the file, key or value is missing or the value is no string.
std::string readMachineString(const std::string& prefix, const std::string& keyPath,
                              const std::string& valueName);

// Maps a Windows path ("C:\Game\DATA\") to the Linux path through the prefix's
// dosdevices/ drive links ("<prefix>/dosdevices/c:/Game/DATA/"), "/" separated and
// with the link resolved when it exists. "" when the path has no drive letter.
std::string mapWindowsPath(const std::string& prefix, const std::string& windowsPath);

}  // namespace platform
