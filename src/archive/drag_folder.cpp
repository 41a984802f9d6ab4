/*
 * Makes drag folders under names built from the process id and a counter, and recognises those
 * names again by the same pattern.
 */
#include "archive/drag_folder.h"


#include <cerrno>

#include "platform/locked_file.h"
#include "platform/paths.h"
#include "platform/program_folder.h"

namespace archive {
std::string createDragFolder(const std::string& stagingFolder, int& error) {
    error = 0;
    // errno can still be 0 after a failure here, and 0 would read as success, so EIO stands in.
    if (!platform::folderExists(stagingFolder) && !platform::makeFolders(stagingFolder)) {
        error = errno ? errno : EIO;
        return std::string();
    }
    // The name is appended directly, so stagingFolder must end with a separator.
    const std::string prefix = stagingFolder + "Drag." + std::to_string(platform::processId()) + ".";
    for (unsigned number = 0; number < 100000; ++number) {
        const std::string folder = prefix + std::to_string(number);
        error = platform::createPrivateFolder(folder);
        if (error == 0) return folder + "/";
        // Only a taken name is worth another number; other errors would recur.
        if (error != EEXIST) return std::string();
    }
    error = EEXIST;
    return std::string();
}

bool isDragFolderName(const std::string& name) {
    if (name.compare(0, 5, "Drag.") != 0) return false;
    const std::string rest = name.substr(5);
    const std::size_t dot = rest.find('.');
    return dot != std::string::npos && platform::allDigits(rest.substr(0, dot)) && platform::allDigits(rest.substr(dot + 1));
}

}  // namespace archive
