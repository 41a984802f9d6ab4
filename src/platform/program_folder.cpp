// Where the window and morapack-tool keep their settings file and staging folder: the
// precedence is the same on every system, the user's own folders of an installed
// program are the system's (system_primitives.h).

#include "platform/program_folder.h"

#include "platform/locked_file.h"
#include "platform/paths.h"
#include "platform/system_primitives.h"

namespace platform {

ProgramFolders programFolders(const std::string& ownFolder) {
    ProgramFolders folders;
    if (const std::string home = system::environmentValue("MORAPACK_HOME"); !home.empty()) {
        folders.settings = folders.data = withTrailingSlash(home);
        return folders;
    }
    if (!ownFolder.empty() && fileExists(withTrailingSlash(ownFolder) + kSettingsFileName)) {
        folders.settings = folders.data = withTrailingSlash(ownFolder);
        return folders;
    }
    folders = system::installedProgramFolders();
    folders.installed = true;
    return folders;
}

}  // namespace platform
