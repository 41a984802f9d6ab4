/*
 * Gives a run its shared lock on the data folder and clears leftovers when it can first hold that
 * lock alone. Everything is deleted under the exclusive lock, and the name tests decide which
 * files may go.
 */
#include "archive/program_folder_claim.h"


#include "archive/drag_folder.h"
#include "archive/staging.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace archive {
namespace {

// Folder and name are joined as they are, so `folder` must end with its separator.
void removeMatching(const std::string& folder, bool (*matches)(const std::string&)) {
    for (const std::string& name : platform::listFolder(folder))
        if (matches(name)) platform::removeFile(folder + name);
}

}  // namespace

// "Te00042.$$$" passes: 2 + 5 + 4 = 11 characters, letter case included.
bool isStagedFileName(const std::string& name) {
    return name.size() == 11 && name.compare(0, 2, "Te") == 0 && platform::allDigits(name.substr(2, 5)) &&
           name.compare(7, 4, ".$$$") == 0;
}

bool isSettingsTemporaryName(const std::string& name) {
    // "." + file name + ".ini." + pid + "." + attempt + ".tmp"
    const std::string suffix = ".tmp";
    if (name.size() < 1 + 4 + suffix.size() || name[0] != '.' ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    // ".a.ini.123.0.tmp" leaves "a.ini.123.0". Cutting from the right gives attempt "0", then pid
    // "123", then "a.ini", so a settings name may hold dots itself.
    const std::string inner = name.substr(1, name.size() - 1 - suffix.size());
    const std::size_t attemptDot = inner.rfind('.');
    if (attemptDot == std::string::npos || !platform::allDigits(inner.substr(attemptDot + 1))) return false;
    const std::size_t pidDot = inner.rfind('.', attemptDot - 1);
    if (pidDot == std::string::npos || !platform::allDigits(inner.substr(pidDot + 1, attemptDot - pidDot - 1))) return false;
    const std::string settingsName = inner.substr(0, pidDot);
    // More than four characters, so a bare ".ini" with no name before it is refused.
    return settingsName.size() > 4 && platform::asciiLower(platform::extensionOf(settingsName)) == ".ini";
}

platform::FolderLock claimProgramFolder(const std::string& dataFolder, const std::string& settingsFolder) {
    // The lock on the data folder also guards the cleaning of the settings folder, which is not
    // locked itself.
    platform::FolderLock alone = platform::FolderLock::tryTake(dataFolder, platform::FolderLock::Mode::Exclusive);
    if (alone.isHeld()) {
        const std::string staging = stagingFolderFor(dataFolder);
        removeMatching(staging, isStagedFileName);
        removeMatching(settingsFolder, isSettingsTemporaryName);
        for (const std::string& name : platform::listFolder(staging))
            if (isDragFolderName(name)) platform::removeFolderTree(staging + name);
        if (alone.share()) return alone;
    }
    // Reached when another run holds the folder or the exclusive lock could not be turned into a
    // shared one.
    return platform::FolderLock::takeShared(dataFolder);
}

platform::FolderLock claimProgramFolder(const std::string& programFolder) {
    return claimProgramFolder(programFolder, programFolder);
}

}  // namespace archive
