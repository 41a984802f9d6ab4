#pragma once
// What a front-end builds once at start and every archive it edits works in: the
// program folder (the settings file and the staging folder, shared by every running
// copy of the window and of morapack-tool), this run's claim on it, and the codec the
// tables are read and written with, set from the settings file. Nothing of it is
// process-wide: a front-end passes its workspace to each session it opens.

#include <optional>
#include <string>

#include "archive/codec.h"
#include "platform/locked_file.h"

namespace archive {

class Workspace {
public:
    // `programFolder` with its trailing "/" (created when missing); the settings file
    // is `settingsFileName` in it. The run's claim on the folder is taken (what killed
    // runs left there is removed first, when no other copy runs), and the codec's
    // settings are read from the settings file; `codes`, when given, replace its mask
    // codes.
    Workspace(std::string programFolder, const std::string& settingsFileName,
              const std::optional<MaskCodes>& codes = std::nullopt);
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const std::string& programFolder() const { return programFolder_; }
    const std::string& settingsFile() const { return settingsFile_; }
    // "<program folder>Temp/", where added files wait for the next save.
    const std::string& stagingFolder() const { return stagingFolder_; }
    Codec& codec() { return codec_; }
    const Codec& codec() const { return codec_; }
    // Whether the settings file asks for LZSS-encoded tables ("再圧縮実行").
    bool recompress() const { return recompress_; }

private:
    std::string programFolder_;
    std::string settingsFile_;
    std::string stagingFolder_;
    platform::FolderLock claim_;
    Codec codec_;
    bool recompress_ = true;
};

}  // namespace archive
