/*
 * Prepares the folders, settings file and codec that one run works with. The main constructor's
 * order matters: paths are completed first, folders made next, earlier settings copied in, and
 * only then are the settings read into the codec. A failed copy is not reported, and construction
 * simply goes on.
 */
#include "archive/workspace.h"

#include <utility>

#include "archive/codec_settings.h"
#include "archive/program_folder_claim.h"
#include "archive/staging.h"
#include "platform/ini_file.h"

namespace archive {
namespace {

std::string withSlash(std::string folder) {
    // An empty folder stays empty: bringEarlierSettings takes that as no earlier place, while "/"
    // would name the root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The settings file where an earlier version kept it, copied to where it belongs now,
// when only the earlier place has one: the user's mask codes and folders go on working.
void bringEarlierSettings(const std::string& earlierFolder, const std::string& settingsFileName,
                          const std::string& settingsFile) {
    if (earlierFolder.empty() || platform::entryExists(settingsFile)) return;
    std::string contents;
    if (!platform::readWholeFile(earlierFolder + settingsFileName, contents)) return;
    platform::LockedFile copy = platform::LockedFile::createExclusive(settingsFile, 0600);
    if (!copy) return;
    if (!copy.writeAll(contents.data(), contents.size()) || !copy.sync()) {
        // A partly written copy must go, or the entryExists test above would stop later runs from
        // copying again.
        copy.close();
        platform::removeFile(settingsFile);
    }
}

}  // namespace

Workspace::Workspace(const platform::ProgramFolders& folders, const std::string& settingsFileName,
                     const std::optional<MaskCodes>& codes)
    : folders_(folders) {
    folders_.settings = withSlash(folders_.settings);
    folders_.data = withSlash(folders_.data);
    settingsFile_ = folders_.settings + settingsFileName;
    stagingFolder_ = stagingFolderFor(folders_.data);
    platform::makeFolders(folders_.settings);
    platform::makeFolders(folders_.data);
    bringEarlierSettings(withSlash(folders_.earlierSettings), settingsFileName, settingsFile_);
    claim_ = claimProgramFolder(folders_.data, folders_.settings);
    const StoredCodecSettings stored = readCodecSettings(platform::IniFile(settingsFile_));
    codec_.settings() = stored.codec;
    // Assigned after the stored settings so that given codes win; the other codec settings stay as
    // read.
    if (codes) codec_.settings().masks = *codes;
    recompress_ = stored.recompress;
}

// The empty third folder means no earlier settings are looked for.
Workspace::Workspace(const std::string& programFolder, const std::string& settingsFileName,
                     const std::optional<MaskCodes>& codes)
    : Workspace(platform::ProgramFolders{programFolder, programFolder, std::string()}, settingsFileName, codes) {}

}  // namespace archive
