// Reading the settings and the game's install folder at start, writing the settings
// back at exit.

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <stdexcept>

#include "app/MainForm.h"
#include "app/PreviewForm.h"
#include "app/ProgramFolder.h"
#include "app/ScreenEdge.h"
#include "archive/codec_settings.h"
#include "platform/cp932.h"
#include "platform/ini_file.h"
#include "platform/locked_file.h"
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
// A folder the file cannot hold (not CP932) keeps the earlier value rather than
// becoming a name with "?" in it that exists nowhere.
void writeFolder(platform::IniFile& ini, const char* key, const std::string& folder, const std::string& asRead) {
    if (ini.hasKey(kSettingsSection, key) && folder == asRead) return;
    if (!platform::utf8ToCp932(folder)) return;
    ini.writeString(kSettingsSection, key, folder);
}

QRect screenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

void TMainForm::FormCreate() {
    // The workspace has claimed the program folder and set the codec from the
    // settings file; the window reads its own keys there.
    settings_.FIniFileName = workspace_.settingsFile();
    settings_.FExeFolder = workspace_.programFolder();
    settings_.FRecompress = workspace_.recompress();

    const platform::IniFile ini(settings_.FIniFileName);
    settings_.FListFolder = readFolder(ini, kListFolderKey, settings_.FExeFolder);
    settings_.FMaterialFolder = readFolder(ini, kMaterialFolderKey, settings_.FExeFolder);
    listFolderAsRead_ = settings_.FListFolder;
    materialFolderAsRead_ = settings_.FMaterialFolder;
    settings_.FReplaceOnAdd = ini.readBool(kSettingsSection, "追加時置換", true);
    settings_.FConfirmOnAdd = ini.readBool(kSettingsSection, "追加時確認", true);

    // The window stands where the system put it; a stored position moves it, kept on
    // the screen at the bottom and right edges only.
    const QRect screen = screenRect();
    const int top = pulledInsideScreen(ini.readInteger(kDisplaySection, "縦位置", y()), frameGeometry().height(),
                                       screen.height());
    const int left = pulledInsideScreen(ini.readInteger(kDisplaySection, "横位置", x()), frameGeometry().width(),
                                        screen.width());
    if (ini.hasKey(kDisplaySection, "縦位置") || ini.hasKey(kDisplaySection, "横位置") || top != y() || left != x())
        move(left, top);

    settings_.FRenameTop = ini.readInteger(kDisplaySection, "サブフォーム１縦位置", 0);
    settings_.FRenameLeft = ini.readInteger(kDisplaySection, "サブフォーム１横位置", 0);
    settings_.FAskTop = ini.readInteger(kDisplaySection, "サブフォーム２縦位置", 0);
    settings_.FAskLeft = ini.readInteger(kDisplaySection, "サブフォーム２横位置", 0);
    if (const std::optional<QRect> place = PreviewForm::readPlace(ini)) settings_.FPreviewPlace = *place;

    settings_.FGameDataFolder = gameDataFolder(settings_.FExeFolder);

    // The initial no-archive state.
    archiveCleared();
}

void TMainForm::FormDestroy() {
    if (settings_.FIniFileName.empty()) return;
    platform::IniFile ini(settings_.FIniFileName);
    writeFolder(ini, kListFolderKey, settings_.FListFolder, listFolderAsRead_);
    writeFolder(ini, kMaterialFolderKey, settings_.FMaterialFolder, materialFolderAsRead_);
    ini.writeBool(kSettingsSection, "追加時置換", settings_.FReplaceOnAdd);
    ini.writeBool(kSettingsSection, "追加時確認", settings_.FConfirmOnAdd);
    ini.writeBool(archive::kCodecSection, archive::kRecompressKey, settings_.FRecompress);
    ini.writeInteger(kDisplaySection, "縦位置", y());
    ini.writeInteger(kDisplaySection, "横位置", x());
    ini.writeInteger(kDisplaySection, "サブフォーム１縦位置", settings_.FRenameTop);
    ini.writeInteger(kDisplaySection, "サブフォーム１横位置", settings_.FRenameLeft);
    ini.writeInteger(kDisplaySection, "サブフォーム２縦位置", settings_.FAskTop);
    ini.writeInteger(kDisplaySection, "サブフォーム２横位置", settings_.FAskLeft);
    if (FPreview) settings_.FPreviewPlace = FPreview->place();
    if (settings_.FPreviewPlace.isValid()) PreviewForm::writePlace(ini, settings_.FPreviewPlace);
    if (!ini.updateFile())
        throw std::runtime_error("設定ファイル " + settings_.FIniFileName + " に書き込めません。");
}
