#pragma once
// One run's claim on the program folder, which every running copy of the program (the
// window and morapack-tool alike) shares: the settings file and the staging folder.
//
// A run that is killed leaves its staged files (and perhaps a settings file's
// temporary file) behind, where they would stay forever. Each run holds a shared lock
// on the program folder while it lives; a run that starts while no other holds it
// knows that nobody is using those files and removes them. A staged file of a copy
// that is still running is never touched.

#include <string>

#include "platform/locked_file.h"

namespace archive {

// Takes the run's shared lock on `dataFolder` (with its trailing "/"), first removing
// what earlier runs left behind (staged files and the folders of members dragged out
// in its staging folder, settings temporaries in `settingsFolder`) when no other copy
// is running. Keep the result for the whole run. Holds nothing when the folder cannot
// be locked (the run then goes on without cleaning).
platform::FolderLock claimProgramFolder(const std::string& dataFolder, const std::string& settingsFolder);
// The same with one folder for both.
platform::FolderLock claimProgramFolder(const std::string& programFolder);

// A file name that only a run of the program makes and removes again: a staged file
// ("Te" + five digits + ".$$$").
bool isStagedFileName(const std::string& name);
// A temporary file of a settings-file update (".NAME.ini.PID.N.tmp").
bool isSettingsTemporaryName(const std::string& name);

}  // namespace archive
