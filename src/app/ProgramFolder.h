#pragma once
// Where the window keeps its settings file and staging folder: the program folder that
// morapack-tool uses too (one rule for both, in the platform layer).

#include <string>

// The folder with a trailing "/": $MORAPACK_HOME when set; otherwise the program's
// own folder when it is writable; otherwise $XDG_DATA_HOME/morapack/ (default
// ~/.local/share/morapack/).
std::string programFolder();
// The settings file's name: the program file's name with the extension ".ini"
// ("morapack.ini" for the program "morapack").
std::string settingsFileName();
