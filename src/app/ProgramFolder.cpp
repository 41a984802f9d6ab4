#include "app/ProgramFolder.h"

#include <QCoreApplication>

#include "platform/locked_file.h"
#include "platform/paths.h"
#include "platform/program_folder.h"

std::string programFolder() {
    const std::string folder =
        platform::programFolder(platform::folderPart(QCoreApplication::applicationFilePath().toStdString()));
    platform::makeFolders(folder);
    return folder;
}

std::string settingsFilePath() {
    const std::string program = platform::fileNamePart(QCoreApplication::applicationFilePath().toStdString());
    return programFolder() + platform::changeExtension(program, ".ini");
}
