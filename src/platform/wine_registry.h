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
// with the link resolved as the system resolves it when it leads somewhere. "." and
// ".." in the Windows path count as Windows counts them, on the text (C:\a\..\b is
// C:\b even where a is a link). "" when the path has no drive letter.
std::string mapWindowsPath(const std::string& prefix, const std::string& windowsPath);

}  // namespace platform
