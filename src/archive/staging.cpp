#include "archive/staging.h"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>

#include "archive/table.h"
#include "platform/cp932.h"
#include "platform/paths.h"
#include "platform/text_encoding.h"

namespace archive {

std::string stagingFolderFor(const std::string& programFolder) { return programFolder + "Temp/"; }

std::string stagedFileName(std::uint32_t number) {
    char name[16];
    std::snprintf(name, sizeof name, "Te%5.5u.$$$", unsigned(number));
    return name;
}

std::string memberNameFromFileName(const std::string& fileName) {
    const std::size_t bang = fileName.find('!');
    return bang == std::string::npos ? fileName : fileName.substr(bang + 1);
}

std::string withoutWindowsFolders(const std::string& fileName) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < fileName.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(fileName[i]);
        if (platform::isCp932LeadByte(byte) && i + 1 < fileName.size()) {
            ++i;  // a double-byte character: its second byte may be 0x5C and is no "\"
        } else if (byte == '\\' || byte == ':') {
            start = i + 1;
        }
    }
    return fileName.substr(start);
}

std::size_t memberExtensionStart(const std::string& name) {
    std::size_t dot = std::string::npos;
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char byte = static_cast<unsigned char>(name[i]);
        if (platform::isCp932LeadByte(byte) && i + 1 < name.size()) {
            i += 2;
            continue;
        }
        if (byte == '.') dot = i;
        else if (byte == '\\' || byte == ':') dot = std::string::npos;
        ++i;
    }
    return dot == std::string::npos ? name.size() : dot;
}

std::string memberExtension(const std::string& name) {
    return platform::asciiLower(name.substr(memberExtensionStart(name)));
}

std::string cutMemberName(const std::string& name) { return name.substr(0, kMaxNameBytes); }

MaybeFailure memberNameForPath(const std::string& path, std::string& name, std::string* uncut) {
    name.clear();
    if (uncut) uncut->clear();
    const std::string fileNamePart = platform::fileNamePart(path);
    std::optional<std::string> fileName = platform::utf8ToCp932(fileNamePart);
    // A file name that is no UTF-8 but CP932 is a CP932 name, as unzip leaves the
    // Japanese names of a Windows zip on Linux: its member name is those very bytes.
    if (!fileName && !platform::isValidUtf8(fileNamePart) && platform::cp932ToUtf8Strict(fileNamePart, false))
        fileName = fileNamePart;
    if (!fileName) return withCause(Failure{ErrorCode::NameNotShiftJis, Operation::AddFile}, path, 0);
    const std::string whole = memberNameFromFileName(withoutWindowsFolders(*fileName));
    if (uncut) *uncut = whole;
    name = cutMemberName(whole);
    if (name.empty()) return withCause(Failure{ErrorCode::EmptyMemberName, Operation::AddFile}, path, 0);
    return std::nullopt;
}

StagedFileAllocator::StagedFileAllocator(std::string folder, FileSystem fileSystem)
    : folder_(std::move(folder)), fs_(std::move(fileSystem)) {}

MaybeFailure StagedFileAllocator::create(StagedFile& staged) {
    const Failure failed{ErrorCode::StagedCreate, Operation::AddFile};
    // No folder to stage in (the user has no home folder): never a file in the current folder.
    if (folder_.empty()) return withCause(failed, std::string(), ENOENT);
    // A folder that cannot be made shows up below as a file that cannot be created.
    if (!folderSeen_) {
        if (!fs_.folderExists(folder_)) fs_.makeFolders(folder_);
        folderSeen_ = true;
    }

    // Numbers given back during this operation lie below the probing point.
    while (!freed_.empty()) {
        const std::uint32_t number = *freed_.begin();
        freed_.erase(freed_.begin());
        const int result = tryCreate(number, staged);
        if (result > 0) return std::nullopt;
        if (result < 0) {
            freed_.insert(number);
            return withCause(failed, std::string(), createError_);
        }
    }

    const bool probedFromStart = next_ == 0;
    int result = probeUpward(staged);
    if (result == 0 && !probedFromStart) {
        // Everything from the probing point on is taken. Other copies of the program
        // may have deleted their staged files since this operation looked at the
        // lower numbers, so those are looked at once more before giving up.
        next_ = 0;
        result = probeUpward(staged);
    }
    if (result > 0) return std::nullopt;
    return result < 0 ? withCause(failed, std::string(), createError_) : failed;
}

int StagedFileAllocator::probeUpward(StagedFile& staged) {
    for (; next_ < kStagedNameCount; ++next_) {
        const int result = tryCreate(next_, staged);
        if (result > 0) {
            ++next_;
            return 1;
        }
        if (result < 0) return -1;
    }
    return 0;
}

void StagedFileAllocator::released(const std::string& path) {
    std::uint32_t number = 0;
    if (numberOf(path, number) && number < next_) freed_.insert(number);
}

int StagedFileAllocator::tryCreate(std::uint32_t number, StagedFile& staged) {
    std::string path = folder_ + stagedFileName(number);
    if (fs_.exists && fs_.exists(path)) return 0;
    platform::LockedFile file = fs_.createExclusive(path);
    if (!file && file.openError() == ENOENT) {
        // The staging folder went away during the operation: make it once more.
        fs_.makeFolders(folder_);
        file = fs_.createExclusive(path);
    }
    if (file) {
        staged.file = std::move(file);
        staged.path = std::move(path);
        return 1;
    }
    // Taken (perhaps just now, by another copy of the program): never replace it, it
    // may hold that program's member.
    if (file.openError() == EEXIST) return 0;
    createError_ = file.openError();
    return -1;
}

bool StagedFileAllocator::numberOf(const std::string& path, std::uint32_t& number) const {
    if (path.size() != folder_.size() + 11 || path.compare(0, folder_.size(), folder_) != 0) return false;
    const std::string name = path.substr(folder_.size());
    if (name.compare(0, 2, "Te") != 0 || name.compare(7, 4, ".$$$") != 0) return false;
    number = 0;
    for (int i = 2; i < 7; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        number = number * 10 + std::uint32_t(name[i] - '0');
    }
    return true;
}

}  // namespace archive
