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
#include "platform/program_folder.h"

namespace archive {

class Workspace {
public:
    // The settings file is `settingsFileName` in `folders.settings` (read from
    // `folders.earlierSettings` once, by copying it there, when only that place has
    // one); the staging folder is Temp/ in `folders.data`. Both folders are created
    // when missing. The run's claim on the data folder is taken (what killed runs left
    // there is removed first, when no other copy runs), and the codec's settings are
    // read from the settings file; `codes`, when given, replace its mask codes.
    Workspace(const platform::ProgramFolders& folders, const std::string& settingsFileName,
              const std::optional<MaskCodes>& codes = std::nullopt);
    // One folder for the settings file and the staging folder ($MORAPACK_HOME, a
    // portable copy, a test).
    Workspace(const std::string& programFolder, const std::string& settingsFileName,
              const std::optional<MaskCodes>& codes = std::nullopt);
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // The folder of the settings file, with its trailing "/" (the program folder).
    const std::string& programFolder() const { return folders_.settings; }
    const std::string& settingsFile() const { return settingsFile_; }
    // "<data folder>Temp/", where added files wait for the next save.
    const std::string& stagingFolder() const { return stagingFolder_; }
    Codec& codec() { return codec_; }
    const Codec& codec() const { return codec_; }
    // Whether the settings file asks for LZSS-encoded tables ("再圧縮実行").
    bool recompress() const { return recompress_; }

private:
    platform::ProgramFolders folders_;
    std::string settingsFile_;
    std::string stagingFolder_;
    platform::FolderLock claim_;
    Codec codec_;
    bool recompress_ = true;
};

}  // namespace archive
