#pragma once
// Path helpers. Paths use "/"; the file-name part is the text after the last folder
// separator, and the extension starts at the last "." of the file-name part. On
// Windows "\\" separates folders too (paths typed by its users have it), while on
// Linux it is a character of a file name.

#include <string>
#include <vector>

namespace platform {

// "/" everywhere; also "\\" on Windows.
bool isFolderSeparator(char c);

std::string fileNamePart(const std::string& path);
// The folder part with its trailing "/" ("" when the path has no "/").
std::string folderPart(const std::string& path);
// A folder as every folder argument takes it: the system's separators as "/" (a "\\"
// on Windows), ending in "/"; "" (no folder) stays "".
std::string withTrailingSlash(std::string folder);
// The extension with its dot (".tbl"), or "" when the file-name part has no dot.
std::string extensionOf(const std::string& path);
// Replaces the extension (appends when there is none): ("a/b.tbl", ".pp") -> "a/b.pp".
std::string changeExtension(const std::string& path, const std::string& extension);
// An ASCII letter lower-cased; every other byte unchanged. The one rule of ASCII
// lowering: file names compared as Windows compares them, extensions, the list's
// order of ASCII names.
inline char lowerAsciiLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// ASCII letters lower-cased; other bytes unchanged.
std::string asciiLower(const std::string& text);
// True when `text` is one or more ASCII digits (the numbered parts of the names the
// program gives its own temporary files and folders).
bool allDigits(const std::string& text);
bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b);

// Windows file systems ignore letter case, Linux ones do not, and archives copied from
// a Windows install spell their files in any case. The one rule of which entries are
// "the same name": the entries of the path's folder whose names equal its file-name
// part but for ASCII letter case (the exact name among them when it exists), as paths
// in that folder. Two questions are asked of them, with different answers on purpose:
// - which file is meant (resolveCaseInsensitive, to read a pair's other file): one
//   only, and no guess between two;
// - whether any file could be meant (the list export's guard against writing over an
//   archive): any of them, since the one that is meant cannot be told.
std::vector<std::string> caseVariantsOf(const std::string& path);

// When no entry of exactly this name exists and exactly one sibling differs from it
// only in ASCII letter case, that sibling is returned; otherwise the path itself.
std::string resolveCaseInsensitive(const std::string& path);

// Whether a file may be written where a save dialog points: a file that exists and is
// read-only (no write permission for anybody, which the superuser respects as well,
// as Windows' read-only attribute, or none for this user), or a folder that takes no
// new files for this user (or has no write permission for anybody).
enum class WriteProtection { None, File, Folder };
WriteProtection writeProtectionOf(const std::string& path);

// Names of the entries directly in a folder ("." and ".." left out), in the order
// the file system lists them.
std::vector<std::string> listFolder(const std::string& folder);

}  // namespace platform
