/*
 * Splits and compares path strings, and finds directory entries whose names differ only in ASCII
 * case. The splitting functions share one search for the last separator, so file name, folder and
 * extension agree on where the name begins. The case lookup builds on them: it splits the path,
 * lists the folder, compares names and joins the matches to the folder again. Only that lookup
 * touches the file system.
 */
#include "platform/paths.h"

#include <cctype>

#include "platform/locked_file.h"

namespace platform {

namespace {

// The last folder separator of the path, or npos.
std::size_t lastSeparator(const std::string& path) {
    // Counts one past the index, since an unsigned index running down to 0 would wrap.
    for (std::size_t i = path.size(); i > 0; --i)
        if (isFolderSeparator(path[i - 1])) return i - 1;
    return std::string::npos;
}

}  // namespace

std::string fileNamePart(const std::string& path) {
    const std::size_t slash = lastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderPart(const std::string& path) {
    const std::size_t slash = lastSeparator(path);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withTrailingSlash(std::string folder) {
    // Without this, "" would become "/", the root folder.
    if (folder.empty()) return folder;
    for (char& c : folder)
        if (isFolderSeparator(c)) c = '/';
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string extensionOf(const std::string& path) {
    const std::size_t slash = lastSeparator(path);
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // A dot in a folder name is no extension: in "a.b/c" the dot is at 1 and the name starts at 4.
    if (dot == std::string::npos || dot < nameStart) {
        return std::string();
    }
    return path.substr(dot);
}

std::string changeExtension(const std::string& path, const std::string& extension) {
    const std::string current = extensionOf(path);
    return path.substr(0, path.size() - current.size()) + extension;
}

std::string asciiLower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) c = lowerAsciiLetter(c);
    return lower;
}

bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAsciiLetter(a[i]) != lowerAsciiLetter(b[i])) return false;
    return true;
}

std::vector<std::string> caseVariantsOf(const std::string& path) {
    std::vector<std::string> variants;
    const std::string name = fileNamePart(path);
    if (name.empty()) return variants;
    const std::string folder = folderPart(path);
    // "./" serves the listing only; matches for a bare name come back bare.
    for (const std::string& entry : listFolder(folder.empty() ? "./" : folder))
        if (equalsIgnoringAsciiCase(entry, name)) variants.push_back(folder + entry);
    return variants;
}

std::string resolveCaseInsensitive(const std::string& path) {
    // An exact entry wins even when other spellings exist beside it.
    if (entryExists(path)) return path;
    // Two or more candidates (NAME.pp and name.PP): none of them is more right than
    // the other, so the name stays as asked.
    const std::vector<std::string> variants = caseVariantsOf(path);
    return variants.size() == 1 ? variants.front() : path;
}

bool allDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace platform
