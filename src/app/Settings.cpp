// Reading the settings and the game's install folder at start, writing the settings
// back at exit.

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <stdexcept>

#include "app/MainWindow.h"
#include "app/PreviewForm.h"
#include "app/ProgramFolder.h"
#include "app/ScreenEdge.h"
#include "archive/codec_settings.h"
#include "platform/cp932.h"
#include "platform/ini_file.h"
#include "platform/locked_file.h"
#include "platform/program_folder.h"
#include "platform/wine_registry.h"

namespace {

const char* const kSettingsSection = "設定";
const char* const kDisplaySection = "表示";

// The game's data folder: the folder DATA in INSTALLDIR of the game's key in the Wine
// prefix's registry, mapped to a Linux path. A value without its trailing backslash
// names the same folder as one with it.
std::string gameDataFolder(const std::string& fallback) {
    const std::string prefix = platform::defaultWinePrefix();
    std::string installDir = platform::readMachineString(prefix, "Software\\Quenmar\\Orvik", "INSTALLDIR");
    if (installDir.empty())
        installDir = platform::readMachineString(prefix, "Software\\Wow6432Node\\Quenmar\\Orvik", "INSTALLDIR");
    if (installDir.empty()) return fallback;
    if (installDir.back() != '\\' && installDir.back() != '/') installDir += '\\';
    const std::string mapped = platform::mapWindowsPath(prefix, installDir + "DATA\\");
    return mapped.empty() ? fallback : mapped;
}

const char* const kListFolderKey = "WENDOEDITリストフォルダ";
const char* const kMaterialFolderKey = "素材フォルダ";

// A folder setting. A stored folder that does not exist (any more, or never: bytes
// that are no CP932 text) is taken as an empty value, so the dialogs start where
// they would without one.
std::string readFolder(const platform::IniFile& ini, const char* key, const std::string& defaultFolder) {
    const std::string folder = ini.readString(kSettingsSection, key, defaultFolder);
    return folder.empty() || platform::folderExists(folder) ? folder : std::string();
}

// Writes a folder back only when it changed in this run (or has no key yet): what the
// user stored stays byte for byte, a folder that went missing for a while included.
// A folder the file cannot hold (one that CP932 cannot write, in a CP932 file) keeps
// the earlier value rather than becoming a name with "?" in it that exists nowhere.
void writeFolder(platform::IniFile& ini, const char* key, const std::string& folder, const std::string& asRead) {
    if (ini.hasKey(kSettingsSection, key) && folder == asRead) return;
    if (!ini.canHold(folder)) return;
    ini.writeString(kSettingsSection, key, folder);
}

QRect screenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

void MainWindow::startUp() {
    // The workspace has claimed the program folder and set the codec from the
    // settings file; the window reads its own keys there.
    settings_.iniFileName = workspace_.settingsFile();
    settings_.programFolder = workspace_.programFolder();
    settings_.recompress = workspace_.recompress();

    // Where the file dialogs start when the settings name no folder. A program folder
    // the user chose (a portable copy, $MORAPACK_HOME) is one they keep beside their
    // files, as the Windows program's own folder was: the dialogs start there. An
    // installed program's folders are hidden ones that nobody keeps files in: its
    // dialogs start in the game's data folder, else in the user's home folder.
    const bool installed = workspace_.folders().installed;
    const std::string startFolder = installed ? platform::homeFolder() : settings_.programFolder;
    settings_.gameDataFolder = gameDataFolder(startFolder);
    const std::string dialogFolder = installed ? settings_.gameDataFolder : settings_.programFolder;

    const platform::IniFile ini(settings_.iniFileName);
    settings_.listFolder = readFolder(ini, kListFolderKey, dialogFolder);
    settings_.materialFolder = readFolder(ini, kMaterialFolderKey, dialogFolder);
    listFolderAsRead_ = settings_.listFolder;
    materialFolderAsRead_ = settings_.materialFolder;
    settings_.replaceOnAdd = ini.readBool(kSettingsSection, "追加時置換", true);
    settings_.confirmOnAdd = ini.readBool(kSettingsSection, "追加時確認", true);

    // The window stands where the system put it; a stored position moves it, kept on
    // the screen at the bottom and right edges only.
    const QRect screen = screenRect();
    const int top = pulledInsideScreen(ini.readInteger(kDisplaySection, "縦位置", y()), frameGeometry().height(),
                                       screen.height());
    const int left = pulledInsideScreen(ini.readInteger(kDisplaySection, "横位置", x()), frameGeometry().width(),
                                        screen.width());
    if (ini.hasKey(kDisplaySection, "縦位置") || ini.hasKey(kDisplaySection, "横位置") || top != y() || left != x())
        move(left, top);

    settings_.renameTop = ini.readInteger(kDisplaySection, "サブフォーム１縦位置", 0);
    settings_.renameLeft = ini.readInteger(kDisplaySection, "サブフォーム１横位置", 0);
    settings_.askTop = ini.readInteger(kDisplaySection, "サブフォーム２縦位置", 0);
    settings_.askLeft = ini.readInteger(kDisplaySection, "サブフォーム２横位置", 0);
    if (const std::optional<QRect> place = PreviewForm::readPlace(ini)) settings_.previewPlace = *place;

    // The initial no-archive state.
    showNewArchive();
    showCommandState();
    showCaption();
}

void MainWindow::writeSettingsBack() {
    if (settings_.iniFileName.empty()) return;
    platform::IniFile ini(settings_.iniFileName);
    writeFolder(ini, kListFolderKey, settings_.listFolder, listFolderAsRead_);
    writeFolder(ini, kMaterialFolderKey, settings_.materialFolder, materialFolderAsRead_);
    ini.writeBool(kSettingsSection, "追加時置換", settings_.replaceOnAdd);
    ini.writeBool(kSettingsSection, "追加時確認", settings_.confirmOnAdd);
    ini.writeBool(archive::kCodecSection, archive::kRecompressKey, settings_.recompress);
    ini.writeInteger(kDisplaySection, "縦位置", y());
    ini.writeInteger(kDisplaySection, "横位置", x());
    ini.writeInteger(kDisplaySection, "サブフォーム１縦位置", settings_.renameTop);
    ini.writeInteger(kDisplaySection, "サブフォーム１横位置", settings_.renameLeft);
    ini.writeInteger(kDisplaySection, "サブフォーム２縦位置", settings_.askTop);
    ini.writeInteger(kDisplaySection, "サブフォーム２横位置", settings_.askLeft);
    if (preview_) settings_.previewPlace = preview_->place();
    if (settings_.previewPlace.isValid()) PreviewForm::writePlace(ini, settings_.previewPlace);
    // An installed program's settings folder is made by the first run that writes it.
    workspace_.prepareSettingsFolder();
    if (!ini.updateFile())
        throw std::runtime_error("設定ファイル " + settings_.iniFileName + " に書き込めません。");
}
