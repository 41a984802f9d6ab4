#include "app/ProgramFolder.h"

#include "platform/paths.h"
#include "platform/program_folder.h"

std::string programFolder() {
    return platform::programFolder(platform::folderPart(platform::runningProgramPath()));
}

std::string settingsFileName() {
    return platform::changeExtension(platform::fileNamePart(platform::runningProgramPath()), ".ini");
}
