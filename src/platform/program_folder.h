#pragma once
// Where the window and morapack-tool keep their settings file and stage files, one
// rule for both so that they share one of each.

#include <string>

namespace platform {

// The name of the settings file both programs read.
constexpr const char* kSettingsFileName = "morapack.ini";

struct ProgramFolders {
    std::string settings;  // the settings file's folder, with a trailing "/"
    std::string data;      // the staging folder's parent (and the run's claim), with a trailing "/"
    // Where earlier versions of an installed program kept the settings file: read from
    // there when `settings` holds none yet ("" when there is no such place).
    std::string earlierSettings;
    // The two folders are the user's own folders of an installed program, not one
    // program folder that the user chose ($MORAPACK_HOME, a portable copy): nobody
    // keeps their files there, so file dialogs do not start in them.
    bool installed = false;
};

// - $MORAPACK_HOME, when set: both there.
// - A portable copy, whose own folder (`ownFolder`) holds a settings file beside the
//   program (the build tree has one; a user marks a folder by putting one there): both
//   there.
// - Otherwise an installed program, which never writes under its installation prefix:
//   on Linux the settings in $XDG_CONFIG_HOME/morapack/ (default ~/.config/morapack/),
//   the staging folder in $XDG_DATA_HOME/morapack/ (default ~/.local/share/morapack/),
//   where earlier versions kept the settings too. An XDG variable that holds no
//   absolute path is ignored, as the XDG rules say (a relative one would put the
//   folders wherever the program happens to be started). On Windows both lie in
//   %LOCALAPPDATA%\MoraPack\.
// A folder is "" when neither its variable nor a home folder (see homeFolder) names
// one: without a settings folder there is no settings file, without a data folder
// nothing can be staged. Nothing is created here.
ProgramFolders programFolders(const std::string& ownFolder);

// The user's home folder with a trailing "/": on Linux $HOME when it is an absolute
// path, else the home folder of the user's account; on Windows %USERPROFILE%. ""
// when none is known.
std::string homeFolder();

// The full path of the running program's file ("" when it cannot be told).
std::string runningProgramPath();
// The running program's process id, which names its private temporary files.
unsigned long processId();

}  // namespace platform
