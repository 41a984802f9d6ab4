/*
 * Settles which folders a run uses and derives from them the settings file, the staging path and
 * the codec's settings. The constructor's order matters: folder names get their trailing slash,
 * paths are built from them, an earlier settings file is copied over, an existing data folder is
 * claimed, and then the settings are read. An empty folder name means no folder, and the path
 * built from it stays empty. claimTried_ ties the constructor to prepareStaging(), so the claim is
 * attempted in one of them, not both.
 */
#include "archive/workspace.h"

#include <utility>

#include "archive/codec_settings.h"
#include "archive/program_folder_claim.h"
#include "archive/staging.h"
#include "platform/ini_file.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace archive {
namespace {

// The settings file where an earlier version kept it, copied to where it belongs now,
// when only the earlier place has one: the user's mask codes and folders go on working.
void bringEarlierSettings(const std::string& earlierFolder, const std::string& settingsFileName,
                          const std::string& settingsFile) {
    if (earlierFolder.empty() || settingsFile.empty() || platform::entryExists(settingsFile)) return;
    std::string contents;
    if (!platform::readWholeFile(earlierFolder + settingsFileName, contents)) return;
    platform::makeFolders(platform::folderPart(settingsFile));
    // Exclusive creation fails when another copy has made the file since the check above; that
    // file is then left as it is.
    platform::LockedFile copy = platform::LockedFile::createExclusive(settingsFile, 0600);
    if (!copy) return;
    // A partial copy must go: its mere existence would stop the next run from copying again, and
    // settingsFileToRead() would prefer it to the complete earlier file.
    if (!copy.writeAll(contents.data(), contents.size()) || !copy.sync()) {
        copy.close();
        platform::removeFile(settingsFile);
    }
}

}  // namespace

std::string settingsFileToRead(const platform::ProgramFolders& folders, const std::string& settingsFileName) {
    const std::string settingsFolder = platform::withTrailingSlash(folders.settings);
    const std::string earlierFolder = platform::withTrailingSlash(folders.earlierSettings);
    if (settingsFolder.empty()) return {};
    const std::string settingsFile = settingsFolder + settingsFileName;
    // With neither file present the result is still the path in the settings folder, so a
    // non-empty result does not prove that the file exists.
    if (earlierFolder.empty() || platform::entryExists(settingsFile)) return settingsFile;
    const std::string earlierFile = earlierFolder + settingsFileName;
    return platform::entryExists(earlierFile) ? earlierFile : settingsFile;
}

Workspace::Workspace(const platform::ProgramFolders& folders, const std::string& settingsFileName,
                     const std::optional<MaskCodes>& codes)
    : folders_(folders) {
    folders_.settings = platform::withTrailingSlash(folders_.settings);
    folders_.data = platform::withTrailingSlash(folders_.data);
    // Without a folder there is no file: never a name taken against the current folder.
    if (!folders_.settings.empty()) settingsFile_ = folders_.settings + settingsFileName;
    if (!folders_.data.empty()) stagingFolder_ = stagingFolderFor(folders_.data);
    bringEarlierSettings(platform::withTrailingSlash(folders_.earlierSettings), settingsFileName, settingsFile_);
    if (!folders_.data.empty() && platform::folderExists(folders_.data)) claimDataFolder();
    const StoredCodecSettings stored = readCodecSettings(platform::IniFile(settingsFile_));
    codec_.settings() = stored.codec;
    // Comes after the stored settings are assigned, which would otherwise overwrite these codes.
    if (codes) codec_.settings().masks = *codes;
    recompress_ = stored.recompress;
}

Workspace::Workspace(const std::string& programFolder, const std::string& settingsFileName,
                     const std::optional<MaskCodes>& codes)
    : Workspace(platform::ProgramFolders{programFolder, programFolder, std::string()}, settingsFileName, codes) {}

void Workspace::claimDataFolder() {
    claimTried_ = true;
    claim_ = claimProgramFolder(folders_.data, folders_.settings);
}

const std::string& Workspace::prepareStaging() {
    if (!claimTried_) {
        // Set before the folder is made, so later calls do not retry a failed makeFolders().
        claimTried_ = true;
        if (!folders_.data.empty() && platform::makeFolders(folders_.data)) claimDataFolder();
    }
    return stagingFolder_;
}

bool Workspace::prepareSettingsFolder() const {
    return !folders_.settings.empty() && platform::makeFolders(folders_.settings);
}

}  // namespace archive
