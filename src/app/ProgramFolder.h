#pragma once
// Where the window keeps its settings file and staging folder: the program folders that
// morapack-tool uses too (one rule for both, in the platform layer).

#include <string>

#include "platform/program_folder.h"

// The folders of this program (platform::programFolders for its own folder).
platform::ProgramFolders programFolders();
// The settings file's name: the program file's name with the extension ".ini"
// ("morapack.ini" for the program "morapack").
std::string settingsFileName();
