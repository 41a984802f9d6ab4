#pragma once
// What each system implements (posix/, win32/) for the rules the platform layer writes
// once (locked_file.cpp, program_folder.cpp, cp932.cpp): the system calls alone. Not
// for use outside the platform layer.

#include <cstddef>
#include <string>

#include "platform/program_folder.h"

namespace platform::system {

// Creates one folder; a folder already there counts as made. On failure errno is the
// creation's reason (ENOTDIR when something that is no folder stands there).
bool makeOneFolder(const std::string& path);
// Where the folders `path` names begin to be creatable: after the root ("/") on
// POSIX, after a drive ("C:\") or a share ("\\server\share\") on Windows.
std::size_t firstCreatableFolder(const std::string& path);

// An environment variable's value as UTF-8; "" when it is unset.
std::string environmentValue(const char* name);
// The folders of an installed program: the user's own folders for settings and data,
// by the system's conventions (folder names with their trailing "/", "" when the user
// has none).
ProgramFolders installedProgramFolders();

// Why decodeCp932Run stopped.
enum class Cp932Stop {
    End,       // every byte was decoded
    Invalid,   // at a byte that begins no CP932 character
    CutAtEnd,  // at a lead byte whose second byte lies past the end
};
// Decodes CP932 `bytes` from their start as far as they are whole characters,
// appending the UTF-8 text to `out`; returns the bytes decoded and, in `stop`, why it
// stopped there. The refusals are the same on every system: the single bytes 0x80,
// 0xA0 and 0xFD-0xFF, a lead byte without its second byte, and any pair the table does
// not hold are no characters.
std::size_t decodeCp932Run(const char* bytes, std::size_t size, std::string& out, Cp932Stop& stop);

}  // namespace platform::system
