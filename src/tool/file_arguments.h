#pragma once
// The file arguments of add and create as the user meant them. On Windows, where the
// shells pass "*" and "?" on as typed, an argument with either in its file name stands
// for the files of its folder that match, as cmd's dir and copy take it:
//  - "*" is any run of characters, "?" one character, letter case ignored; "*.*" also
//    takes names without a dot, as it does in cmd;
//  - only the last part of the path may hold them: "new*\a.bmp" is refused, as dir
//    refuses it (the "?" of a long path's "\\?\" is none);
//  - folders, and hidden and system files (Thumbs.db, desktop.ini), are left out, as
//    copy leaves them out; only the long names are matched, never the short 8.3 names
//    with which dir's "*.bmp" also takes "grass.bmpx";
//  - the files come in the order of their names, letter case ignored (so the later of
//    "01!grass.bmp" and "02!grass.bmp" replaces the earlier), where the argument stood;
//  - a pattern that matches no file is an error, as it is for copy.
// On POSIX the shell has done this already, and every argument names one file.
// Lines of a -T list are file names as they are, never patterns.

#include <string>
#include <vector>

#include "editor/texts.h"

namespace tool {

// Replaces the patterns among `paths` with the files they match. False, after saying
// why on standard error, when one matches nothing or cannot be matched.
bool expandFileArguments(const editor::Texts& texts, std::vector<std::string>& paths);

}  // namespace tool
