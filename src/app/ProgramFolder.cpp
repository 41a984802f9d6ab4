#include "app/ProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <unistd.h>

#include "platform/locked_file.h"
#include "platform/paths.h"

namespace {

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::string programFolder() {
    if (const char* home = std::getenv("MORAPACK_HOME"); home && *home) {
        const std::string folder = withSlash(home);
        platform::makeFolders(folder);
        return folder;
    }
    const std::string own = platform::folderPart(QCoreApplication::applicationFilePath().toStdString());
    if (!own.empty() && ::access(own.c_str(), W_OK) == 0) return own;
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) data = withSlash(xdg);
    else if (const char* user = std::getenv("HOME"); user && *user) data = withSlash(user) + ".local/share/";
    const std::string folder = data + "morapack/";
    platform::makeFolders(folder);
    return folder;
}

std::string settingsFilePath() {
    const std::string program = platform::fileNamePart(QCoreApplication::applicationFilePath().toStdString());
    return programFolder() + platform::changeExtension(program, ".ini");
}
