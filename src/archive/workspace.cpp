#include "archive/workspace.h"

#include <utility>

#include "archive/codec_settings.h"
#include "archive/program_folder_claim.h"
#include "archive/staging.h"
#include "platform/ini_file.h"

namespace archive {

Workspace::Workspace(std::string programFolder, const std::string& settingsFileName,
                     const std::optional<MaskCodes>& codes)
    : programFolder_(std::move(programFolder)) {
    if (!programFolder_.empty() && programFolder_.back() != '/') programFolder_ += '/';
    settingsFile_ = programFolder_ + settingsFileName;
    stagingFolder_ = stagingFolderFor(programFolder_);
    platform::makeFolders(programFolder_);
    claim_ = claimProgramFolder(programFolder_);
    const StoredCodecSettings stored = readCodecSettings(platform::IniFile(settingsFile_));
    codec_.settings() = stored.codec;
    if (codes) codec_.settings().masks = *codes;
    recompress_ = stored.recompress;
}

}  // namespace archive
