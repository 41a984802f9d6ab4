#include "tool/file_arguments.h"

#include <algorithm>

#include "archive/name_pattern.h"
#include "platform/file_status.h"
#include "platform/name_fold.h"
#include "platform/paths.h"
#include "platform/wildcard_files.h"
#include "tool/report.h"

namespace tool {
namespace {

// File names on Windows are one name whatever their letter case.
bool matchesFileName(const std::string& pattern, const std::string& name) {
    if (archive::matchesWildcards(pattern, name, archive::LetterCase::Ignored)) return true;
    // cmd's "*.*" (and "a*.*") takes names without any dot as well.
    const std::size_t size = pattern.size();
    return size >= 2 && pattern.compare(size - 2, 2, ".*") == 0 && name.find('.') == std::string::npos &&
           archive::matchesWildcards(pattern.substr(0, size - 2), name, archive::LetterCase::Ignored);
}

bool beforeByName(const std::string& a, const std::string& b) {
    const std::string foldedA = platform::foldCase(a);
    const std::string foldedB = platform::foldCase(b);
    return foldedA != foldedB ? foldedA < foldedB : a < b;
}

// The "\\?\" that begins a Windows path of any length is no wildcard.
constexpr const char* kLongPathPrefix = "\\\\?\\";

std::string withoutLongPathPrefix(const std::string& path) {
    return path.rfind(kLongPathPrefix, 0) == 0 ? path.substr(4) : path;
}

// The files `argument` stands for, appended to `paths`; false after saying why.
bool appendMatches(const editor::Texts& texts, const std::string& argument, std::vector<std::string>& paths) {
    using editor::TextId;
    const std::string folder = platform::folderPart(argument);
    const std::string pattern = platform::fileNamePart(argument);
    if (archive::hasWildcards(withoutLongPathPrefix(folder))) {
        printError(texts(TextId::ToolWildcardInFolder, argument));
        return false;
    }
    std::vector<std::string> names;
    if (const int error = platform::listWildcardCandidates(folder, names)) {
        printError(texts(TextId::ToolFolderUnreadable, argument, folder, texts.systemReason(error)));
        return false;
    }
    std::vector<std::string> matches;
    for (const std::string& name : names)
        if (matchesFileName(pattern, name)) matches.push_back(name);
    if (matches.empty()) {
        printError(texts(TextId::ToolNoFileMatches, argument));
        return false;
    }
    std::sort(matches.begin(), matches.end(), beforeByName);
    for (const std::string& name : matches) paths.push_back(folder + name);
    return true;
}

}  // namespace

bool expandFileArguments(const editor::Texts& texts, std::vector<std::string>& paths) {
    if (!platform::programExpandsWildcards()) return true;
    std::vector<std::string> expanded;
    for (const std::string& argument : paths) {
        if (!archive::hasWildcards(withoutLongPathPrefix(argument)))
            expanded.push_back(argument);
        else if (!appendMatches(texts, argument, expanded))
            return false;
    }
    paths = std::move(expanded);
    return true;
}

}  // namespace tool
