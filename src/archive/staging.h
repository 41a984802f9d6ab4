#pragma once
// Staging: the member name a file gives, and the temporary files ("staged files")
// that hold an added file's bytes until the next save copies them into the pack.
//
// Staged files live in the folder "Temp" beside the program and are named
// Te00000.$$$ to Te99999.$$$. A new one always takes the smallest free number.
// Several running copies of the program may share the folder, so a staged file is
// created exclusively: a name that another copy took between our look and our
// create is never overwritten, we move on to the next number instead.

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "archive/failure.h"
#include "platform/locked_file.h"

namespace archive {

constexpr std::uint32_t kStagedNameCount = 100000;
// Members hold 32-bit lengths: a file of this size or more cannot be one.
constexpr std::uint64_t kMaxMemberSize = std::uint64_t(1) << 32;

// "<programFolder>Temp/" (the program folder carries its trailing "/").
std::string stagingFolderFor(const std::string& programFolder);
// "Te" + five digits + ".$$$".
std::string stagedFileName(std::uint32_t number);

// The member name of a file name (CP932 bytes, no folder): the text after the first
// "!" when there is one, otherwise the whole name; not yet cut to 63 bytes. Empty
// when nothing follows the "!". The byte "!" never occurs inside a double-byte
// CP932 character, so a plain byte search is right.
std::string memberNameFromFileName(const std::string& fileName);
// The text after the last "\\" or ":" of a file name (CP932 bytes). The game reads
// member names on Windows, where either would make the name a path; a "\\" that is
// the second byte of a double-byte character does not count.
std::string withoutWindowsFolders(const std::string& fileName);
// Where the extension of a member name (CP932 bytes) begins: its last "." that no "\\"
// or ":" follows (the Windows folders withoutWindowsFolders drops), reading
// double-byte characters whole, so that their second byte is never taken for one of
// these. The name's length when it has none. The rename dialog puts its caret there,
// the preview tells a member's kind by what follows.
std::size_t memberExtensionStart(const std::string& name);
// The extension, its ASCII letters lower-cased, with its dot (".bmp"); "" when none.
std::string memberExtension(const std::string& name);
// The stored form: at most the first 63 bytes (a double-byte character may be cut).
std::string cutMemberName(const std::string& name);
// The member name of a file path (UTF-8): its file-name part (after the last "/") in
// CP932 (a file-name part that is no UTF-8 but CP932 as it is), without Windows
// folders, by the rule above, cut to 63 bytes; `uncut` receives it before the cut. Fails, naming the path,
// with NameNotShiftJis or EmptyMemberName (title of adding a file).
MaybeFailure memberNameForPath(const std::string& path, std::string& name, std::string* uncut = nullptr);

struct StagedFile {
    platform::LockedFile file;
    std::string path;
};

// The file-system operations staging uses; tests replace them to fake a full folder
// or a competing program.
struct StagingFileSystem {
    // Looks whether a name is taken before creating it. Left empty, the exclusive
    // create alone tells (it fails with EEXIST on a taken name), one system call
    // less per staged file.
    std::function<bool(const std::string& path)> exists;
    // A staged file holds a copy of one of the user's files until the next save, in a
    // folder other programs and users may look into: its owner alone may read it,
    // whatever the file it copies allowed.
    std::function<platform::LockedFile(const std::string& path)> createExclusive = [](const std::string& path) {
        return platform::LockedFile::createExclusive(path, 0600);
    };
    std::function<bool(const std::string& path)> makeFolders = platform::makeFolders;
    std::function<bool(const std::string& path)> folderExists = platform::folderExists;
};

// Hands out staged files in one staging folder for the length of one add
// operation. It remembers how far its probing got, so a run of many files does not
// test the same taken names again for each one, yet every file gets the number that
// probing from 0 would give at that moment (as long as no other program creates
// staged files meanwhile): numbers freed again during the operation are reported
// with released() and are offered first.
class StagedFileAllocator {
public:
    using FileSystem = StagingFileSystem;

    explicit StagedFileAllocator(std::string folder, FileSystem fileSystem = FileSystem());

    const std::string& folder() const { return folder_; }

    // Creates the staging folder (with its parents) when it is missing, then the
    // staged file with the smallest free number, open for writing. Fails with
    // StagedCreate (title of adding a file) when every name is taken or the folder
    // refuses the file; nothing is left behind then.
    MaybeFailure create(StagedFile& staged);
    // A staged file in this folder has been deleted: its number is free again. Paths
    // of other folders or names are ignored.
    void released(const std::string& path);

private:
    // Tries to create the staged file of `number`: 1 created, 0 taken, -1 failed.
    int tryCreate(std::uint32_t number, StagedFile& staged);
    // Tries the numbers from next_ upward: 1 created, 0 all taken, -1 failed.
    int probeUpward(StagedFile& staged);
    bool numberOf(const std::string& path, std::uint32_t& number) const;

    std::string folder_;
    FileSystem fs_;
    // Every number below next_ was found taken, except the ones in freed_.
    std::uint32_t next_ = 0;
    std::set<std::uint32_t> freed_;
    // The staging folder was seen; it is looked for again only when a create fails.
    bool folderSeen_ = false;
    // The error number of the last create that failed (a full disk is told so).
    int createError_ = 0;
};

}  // namespace archive
