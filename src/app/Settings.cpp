// Reading the settings and the game's install folder at start, writing the settings
// back at exit.

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>

#include <stdexcept>

#include "app/MainForm.h"
#include "app/PreviewForm.h"
#include "archive/program_folder_claim.h"
#include "archive/staging.h"
#include "app/ProgramFolder.h"
#include "archive/codec.h"
#include "platform/ini_file.h"
#include "platform/wine_registry.h"

namespace {

const char* const kMaskSection = "マスク";
const char* const kCodecSection = "圧縮展開";
const char* const kSettingsSection = "設定";
const char* const kDisplaySection = "表示";

// The game's data folder: INSTALLDIR of the game's key in the Wine prefix's registry
// with "DATA\" appended as stored (a value without its trailing backslash gives
// "...GameDATA\", as the game's own tools read it), mapped to a Linux path.
std::string gameDataFolder(const std::string& fallback) {
    const std::string prefix = platform::defaultWinePrefix();
    std::string installDir = platform::readMachineString(prefix, "Software\\Quenmar\\Orvik", "INSTALLDIR");
    if (installDir.empty())
        installDir = platform::readMachineString(prefix, "Software\\Wow6432Node\\Quenmar\\Orvik", "INSTALLDIR");
    if (installDir.empty()) return fallback;
    const std::string mapped = platform::mapWindowsPath(prefix, installDir + "DATA\\");
    return mapped.empty() ? fallback : mapped;
}

QRect screenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

void TMainForm::FormCreate() {
    FIniFileName = settingsFilePath();
    FExeFolder = programFolder();
    // This run's claim on the folder; what killed runs left there goes first.
    programFolderClaim_ = archive::claimProgramFolder(FExeFolder);

    const platform::IniFile ini(FIniFileName);
    archive::CodecSettings& codec = archive::codecSettings();
    codec.masks.LengthCode = std::uint32_t(ini.readInteger(kMaskSection, "コード１", 0));
    codec.masks.BodyCode = std::uint32_t(ini.readInteger(kMaskSection, "コード２", 0));
    codec.DecodeRingStart = std::uint16_t(ini.readInteger(kCodecSection, "展開時初期位置", 4078) & 0xFFF);
    codec.EncodeRingStart = std::uint16_t(ini.readInteger(kCodecSection, "圧縮時初期位置", 4078) & 0xFFF);
    FRecompress = ini.readBool(kCodecSection, "再圧縮実行", true);
    FListFolder = ini.readString(kSettingsSection, "WENDOEDITリストフォルダ", FExeFolder);
    FMaterialFolder = ini.readString(kSettingsSection, "素材フォルダ", FExeFolder);
    FReplaceOnAdd = ini.readBool(kSettingsSection, "追加時置換", true);
    FConfirmOnAdd = ini.readBool(kSettingsSection, "追加時確認", true);

    // The window stands where the system put it; a stored position moves it, kept on
    // the screen at the bottom and right edges only.
    int top = ini.readInteger(kDisplaySection, "縦位置", y());
    int left = ini.readInteger(kDisplaySection, "横位置", x());
    const QRect screen = screenRect();
    const int windowHeight = frameGeometry().height();
    const int windowWidth = frameGeometry().width();
    if (screen.height() < top + windowHeight) top = screen.height() - windowHeight;
    if (screen.width() < left + windowWidth) left = screen.width() - windowWidth;
    if (ini.hasKey(kDisplaySection, "縦位置") || ini.hasKey(kDisplaySection, "横位置") || top != y() || left != x())
        move(left, top);

    FRenameTop = ini.readInteger(kDisplaySection, "サブフォーム１縦位置", 0);
    FRenameLeft = ini.readInteger(kDisplaySection, "サブフォーム１横位置", 0);
    FAskTop = ini.readInteger(kDisplaySection, "サブフォーム２縦位置", 0);
    FAskLeft = ini.readInteger(kDisplaySection, "サブフォーム２横位置", 0);
    if (const std::optional<QRect> place = PreviewForm::readPlace(ini)) FPreviewPlace = *place;

    FGameDataFolder = gameDataFolder(FExeFolder);

    // The initial no-archive state.
    FShowAskDialog = true;
    FModified = false;
    FListUpdating = false;
    session_.discard();
    session_.setStagingFolder(archive::stagingFolderFor(FExeFolder));
    FMinOffset = 0;
    ListBox1->clear();
    StatusPanel0->clear();
    StatusPanel1->clear();
    UpdateCommandState(CommandEvent::NoArchive);
    SetMainCaption(QString::fromUtf8(kNoArchiveCaption));
}

void TMainForm::FormDestroy() {
    if (FIniFileName.empty()) return;
    platform::IniFile ini(FIniFileName);
    ini.writeString(kSettingsSection, "WENDOEDITリストフォルダ", FListFolder);
    ini.writeString(kSettingsSection, "素材フォルダ", FMaterialFolder);
    ini.writeBool(kSettingsSection, "追加時置換", FReplaceOnAdd);
    ini.writeBool(kSettingsSection, "追加時確認", FConfirmOnAdd);
    ini.writeBool(kCodecSection, "再圧縮実行", FRecompress);
    ini.writeInteger(kDisplaySection, "縦位置", y());
    ini.writeInteger(kDisplaySection, "横位置", x());
    ini.writeInteger(kDisplaySection, "サブフォーム１縦位置", FRenameTop);
    ini.writeInteger(kDisplaySection, "サブフォーム１横位置", FRenameLeft);
    ini.writeInteger(kDisplaySection, "サブフォーム２縦位置", FAskTop);
    ini.writeInteger(kDisplaySection, "サブフォーム２横位置", FAskLeft);
    if (FPreview) FPreviewPlace = FPreview->place();
    if (FPreviewPlace.isValid()) PreviewForm::writePlace(ini, FPreviewPlace);
    if (!ini.updateFile()) throw std::runtime_error("設定ファイル " + FIniFileName + " に書き込めません。");
}
