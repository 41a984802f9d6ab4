#pragma once
// Where the program keeps its settings file and staging folder.

#include <string>

// The folder with a trailing "/": $MORAPACK_HOME when set; otherwise the program's
// own folder when it is writable; otherwise $XDG_DATA_HOME/morapack/ (default
// ~/.local/share/morapack/), created when missing.
std::string programFolder();
// The settings file: the program file's name with the extension ".ini", in
// programFolder() ("morapack.ini" for the program "morapack").
std::string settingsFilePath();
