/*
 * Derives both results from the running program's path: its folder part, and its file name with
 * another extension.
 */
#include "app/ProgramFolder.h"

#include "platform/paths.h"

platform::ProgramFolders programFolders() {
    return platform::programFolders(platform::folderPart(platform::runningProgramPath()));
}

std::string settingsFileName() {
    return platform::changeExtension(platform::fileNamePart(platform::runningProgramPath()), ".ini");
}
