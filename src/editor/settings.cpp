#include "editor/settings.h"

#include <algorithm>

#include "archive/codec_settings.h"
#include "archive/workspace.h"
#include "editor/language.h"
#include "platform/ini_file.h"
#include "platform/locked_file.h"
#include "platform/program_folder.h"
#include "platform/wine_registry.h"

namespace editor {
namespace {

const char* const kSettingsSection = "設定";
const char* const kDisplaySection = "表示";
const char* const kListFolderKey = "WENDOEDITリストフォルダ";
const char* const kMaterialFolderKey = "素材フォルダ";
const char* const kReplaceOnAddKey = "追加時置換";
const char* const kConfirmOnAddKey = "追加時確認";
const char* const kTopKey = "縦位置";
const char* const kLeftKey = "横位置";
const char* const kRenameTopKey = "サブフォーム１縦位置";
const char* const kRenameLeftKey = "サブフォーム１横位置";
const char* const kAskTopKey = "サブフォーム２縦位置";
const char* const kAskLeftKey = "サブフォーム２横位置";
const char* const kPreviewTopKey = "プレビュー縦位置";
const char* const kPreviewLeftKey = "プレビュー横位置";
const char* const kPreviewWidthKey = "プレビュー幅";
const char* const kPreviewHeightKey = "プレビュー高さ";
const char* const kWidthKey = "幅";
const char* const kHeightKey = "高さ";
const char* const kMaximisedKey = "最大化";
const char* const kLanguageKey = "言語";
// The smallest preview a stored size gives.
constexpr int kSmallestPreviewSide = 120;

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

std::optional<Language> readLanguage(const platform::IniFile& ini) {
    return languageOfCode(ini.readString(kDisplaySection, kLanguageKey, ""));
}

}  // namespace

std::optional<Language> languageSetting(const std::string& path) {
    if (path.empty()) return std::nullopt;
    return readLanguage(platform::IniFile(path));
}

std::string gameDataFolder(const std::string& fallback) {
    // A value without its trailing backslash names the same folder as one with it.
    const std::string prefix = platform::defaultWinePrefix();
    std::string installDir = platform::readMachineString(prefix, "Software\\Quenmar\\Orvik", "INSTALLDIR");
    if (installDir.empty())
        installDir = platform::readMachineString(prefix, "Software\\Wow6432Node\\Quenmar\\Orvik", "INSTALLDIR");
    if (installDir.empty()) return fallback;
    if (installDir.back() != '\\' && installDir.back() != '/') installDir += '\\';
    const std::string mapped = platform::mapWindowsPath(prefix, installDir + "DATA\\");
    return mapped.empty() ? fallback : mapped;
}

void SettingsFile::read(const archive::Workspace& workspace, Settings& settings, StoredPlace& windowPlace) {
    // The workspace has claimed the program folder and set the codec from the
    // settings file; the editor reads its own keys there.
    settings.iniFileName = workspace.settingsFile();
    settings.programFolder = workspace.programFolder();
    settings.recompress = workspace.recompress();

    // Where the file dialogs start when the settings name no folder. A program folder
    // the user chose (a portable copy, $MORAPACK_HOME) is one they keep beside their
    // files, as the Windows program's own folder was: the dialogs start there. An
    // installed program's folders are hidden ones that nobody keeps files in: its
    // dialogs start in the game's data folder, else in the user's home folder.
    const bool installed = workspace.folders().installed;
    const std::string startFolder = installed ? platform::homeFolder() : settings.programFolder;
    settings.gameDataFolder = gameDataFolder(startFolder);
    const std::string dialogFolder = installed ? settings.gameDataFolder : settings.programFolder;

    const platform::IniFile ini(settings.iniFileName);
    settings.listFolder = readFolder(ini, kListFolderKey, dialogFolder);
    settings.materialFolder = readFolder(ini, kMaterialFolderKey, dialogFolder);
    listFolderAsRead_ = settings.listFolder;
    materialFolderAsRead_ = settings.materialFolder;
    settings.replaceOnAdd = ini.readBool(kSettingsSection, kReplaceOnAddKey, true);
    settings.confirmOnAdd = ini.readBool(kSettingsSection, kConfirmOnAddKey, true);

    windowPlace.top = ini.readInteger(kDisplaySection, kTopKey, windowPlace.top);
    windowPlace.left = ini.readInteger(kDisplaySection, kLeftKey, windowPlace.left);
    windowPlace.stored = ini.hasKey(kDisplaySection, kTopKey) || ini.hasKey(kDisplaySection, kLeftKey);
    settings.mainWindowSize.reset();
    if (ini.hasKey(kDisplaySection, kWidthKey) || ini.hasKey(kDisplaySection, kHeightKey) ||
        ini.hasKey(kDisplaySection, kMaximisedKey)) {
        MainWindowSize size;
        size.clientWidth = ini.readInteger(kDisplaySection, kWidthKey, kMainClientWidth);
        size.clientHeight = ini.readInteger(kDisplaySection, kHeightKey, kMainClientHeight);
        size.maximised = ini.readBool(kDisplaySection, kMaximisedKey, false);
        settings.mainWindowSize = size;
    }
    settings.renameTop = ini.readInteger(kDisplaySection, kRenameTopKey, 0);
    settings.renameLeft = ini.readInteger(kDisplaySection, kRenameLeftKey, 0);
    settings.askTop = ini.readInteger(kDisplaySection, kAskTopKey, 0);
    settings.askLeft = ini.readInteger(kDisplaySection, kAskLeftKey, 0);

    settings.language = readLanguage(ini);
    languageAsRead_ = settings.language;

    settings.previewPlace.reset();
    if (ini.hasKey(kDisplaySection, kPreviewTopKey) || ini.hasKey(kDisplaySection, kPreviewWidthKey)) {
        const int width = ini.readInteger(kDisplaySection, kPreviewWidthKey, kPreviewWidth);
        const int height = ini.readInteger(kDisplaySection, kPreviewHeightKey, kPreviewHeight);
        settings.previewPlace = ScreenRect{ini.readInteger(kDisplaySection, kPreviewLeftKey, 0),
                                           ini.readInteger(kDisplaySection, kPreviewTopKey, 0),
                                           std::max(width, kSmallestPreviewSide), std::max(height, kSmallestPreviewSide)};
    }
}

bool SettingsFile::write(archive::Workspace& workspace, const Settings& settings, int windowLeft, int windowTop) const {
    if (settings.iniFileName.empty()) return true;
    platform::IniFile ini(settings.iniFileName);
    writeFolder(ini, kListFolderKey, settings.listFolder, listFolderAsRead_);
    writeFolder(ini, kMaterialFolderKey, settings.materialFolder, materialFolderAsRead_);
    ini.writeBool(kSettingsSection, kReplaceOnAddKey, settings.replaceOnAdd);
    ini.writeBool(kSettingsSection, kConfirmOnAddKey, settings.confirmOnAdd);
    ini.writeBool(archive::kCodecSection, archive::kRecompressKey, settings.recompress);
    ini.writeInteger(kDisplaySection, kTopKey, windowTop);
    ini.writeInteger(kDisplaySection, kLeftKey, windowLeft);
    if (const std::optional<MainWindowSize>& size = settings.mainWindowSize) {
        ini.writeInteger(kDisplaySection, kWidthKey, size->clientWidth);
        ini.writeInteger(kDisplaySection, kHeightKey, size->clientHeight);
        ini.writeBool(kDisplaySection, kMaximisedKey, size->maximised);
    }
    ini.writeInteger(kDisplaySection, kRenameTopKey, settings.renameTop);
    ini.writeInteger(kDisplaySection, kRenameLeftKey, settings.renameLeft);
    ini.writeInteger(kDisplaySection, kAskTopKey, settings.askTop);
    ini.writeInteger(kDisplaySection, kAskLeftKey, settings.askLeft);
    if (const std::optional<ScreenRect>& place = settings.previewPlace) {
        ini.writeInteger(kDisplaySection, kPreviewTopKey, place->top);
        ini.writeInteger(kDisplaySection, kPreviewLeftKey, place->left);
        ini.writeInteger(kDisplaySection, kPreviewWidthKey, place->width);
        ini.writeInteger(kDisplaySection, kPreviewHeightKey, place->height);
    }
    // The language is written only when the user chose one in this run: "" when they
    // went back to the system's.
    if (settings.language != languageAsRead_)
        ini.writeString(kDisplaySection, kLanguageKey, settings.language ? languageCode(*settings.language) : "");
    // An installed program's settings folder is made by the first run that writes it.
    workspace.prepareSettingsFolder();
    return ini.updateFile();
}

}  // namespace editor
