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

// The settings file a run reads before it has a workspace (the tool's --help, a usage
// error: runs that write nothing): the one in `folders.settings`, or the earlier place's
// while only that has one (a workspace then brings it over). "" without a settings
// folder.
std::string settingsFileToRead(const platform::ProgramFolders& folders, const std::string& settingsFileName);

class Workspace {
public:
    // The settings file is `settingsFileName` in `folders.settings` (read from
    // `folders.earlierSettings` once, by copying it there, when only that place has
    // one); the staging folder is Temp/ in `folders.data`. No folder is made for a run
    // that writes nothing: the settings folder is made when the settings file is
    // written (or brought from its earlier place), the data folder when a file is
    // staged. The run's claim on the data folder is taken at once when the folder
    // exists (what killed runs left there is removed first, when no other copy runs),
    // otherwise by prepareStaging(); the codec's settings are read from the settings
    // file; `codes`, when given, replace its mask codes.
    Workspace(const platform::ProgramFolders& folders, const std::string& settingsFileName,
              const std::optional<MaskCodes>& codes = std::nullopt);
    // One folder for the settings file and the staging folder ($MORAPACK_HOME, a
    // portable copy, a test).
    Workspace(const std::string& programFolder, const std::string& settingsFileName,
              const std::optional<MaskCodes>& codes = std::nullopt);
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const platform::ProgramFolders& folders() const { return folders_; }
    // The folder of the settings file, with its trailing "/" (the program folder); ""
    // when the user has no folder for it.
    const std::string& programFolder() const { return folders_.settings; }
    // "" when there is no settings folder: the defaults hold, nothing is written.
    const std::string& settingsFile() const { return settingsFile_; }
    // "<data folder>Temp/", where added files wait for the next save ("" without a
    // data folder).
    const std::string& stagingFolder() const { return stagingFolder_; }
    // To be called before anything is created in the staging folder: makes the data
    // folder when it is missing and takes the run's claim on it when no claim was tried
    // at start (the folder did not exist then). The claim comes before the first staged
    // file, so that a copy starting later never takes this run's files for a killed
    // run's; it is tried once a run, since a second try could find this run's own
    // files unclaimed. Returns stagingFolder().
    const std::string& prepareStaging();
    // Makes the settings file's folder when it is missing, before the settings file is
    // written. False when there is none or it cannot be made.
    bool prepareSettingsFolder() const;
    Codec& codec() { return codec_; }
    const Codec& codec() const { return codec_; }
    // Whether the settings file asks for LZSS-encoded tables ("再圧縮実行").
    bool recompress() const { return recompress_; }

private:
    void claimDataFolder();

    platform::ProgramFolders folders_;
    std::string settingsFile_;
    std::string stagingFolder_;
    platform::FolderLock claim_;
    bool claimTried_ = false;
    Codec codec_;
    bool recompress_ = true;
};

}  // namespace archive
