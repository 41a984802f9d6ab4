#include "tool/members.h"

#include <algorithm>

#include "archive/name_pattern.h"
#include "platform/cp932.h"
#include "platform/text_encoding.h"
#include "tool/report.h"

namespace tool {

MemberFinder::MemberFinder(const archive::TableImage& table) : table_(table) {
    const int count = int(table_.entryCount());
    byName_.reserve(std::size_t(count));
    // emplace keeps the first record of a name, as find-by-name takes the first.
    for (int i = 0; i < count; ++i) byName_.emplace(table_.nameView(i), i);
}

void MemberFinder::showNames() {
    if (!shown_.empty() || table_.entryCount() == 0) return;
    const int count = int(table_.entryCount());
    shown_.reserve(std::size_t(count));
    byShownName_.reserve(std::size_t(count));
    inShownOrder_.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const std::string name = table_.name(i);
        shown_.push_back(name.empty() ? std::string() : listedName(name));
        if (name.empty()) continue;
        byShownName_.emplace(shown_.back(), i);
        inShownOrder_.push_back(i);
    }
    std::sort(inShownOrder_.begin(), inShownOrder_.end(),
              [this](int a, int b) { return shown_[std::size_t(a)] < shown_[std::size_t(b)]; });
}

int MemberFinder::find(const std::string& argument) {
    // An argument with a backslash may be a name as list shows it ("\\" for a
    // backslash, "\x81" for a stray byte) or the name itself ("a\b.bmp"): the shown
    // names go first, so that every line of list names its own member. Without one,
    // the shown name is the name's text, and its bytes pick the member more finely
    // (CP932 gives a few characters two codes).
    const bool shownFirst = argument.find('\\') != std::string::npos;
    if (shownFirst) {
        if (const int record = findShown(argument); record >= 0) return record;
    }
    std::optional<std::string> bytes = platform::utf8ToCp932(argument);
    if (!bytes && !platform::isValidUtf8(argument) && platform::cp932ToUtf8Strict(argument, false)) bytes = argument;
    if (bytes) {
        const auto found = byName_.find(*bytes);
        if (found != byName_.end()) return found->second;
    }
    return shownFirst ? -1 : findShown(argument);
}

int MemberFinder::findShown(const std::string& argument) {
    showNames();
    const auto found = byShownName_.find(argument);
    return found == byShownName_.end() ? -1 : found->second;
}

std::vector<int> MemberFinder::findAll(const std::string& argument) {
    const int exact = find(argument);
    if (exact >= 0) return {exact};
    std::vector<int> records;
    if (!archive::hasWildcards(argument)) return records;
    showNames();
    const archive::WildcardPattern pattern(argument);
    const std::string& prefix = pattern.literalPrefix();
    if (prefix.empty()) {
        // A pattern that begins with a wildcard is matched against every member.
        for (std::size_t record = 0; record < shown_.size(); ++record)
            if (!table_.nameView(int(record)).empty() && pattern.matches(shown_[record])) records.push_back(int(record));
        return records;
    }
    // The names that begin with the prefix lie together in the sorted order.
    auto shownAt = [this](int record) -> const std::string& { return shown_[std::size_t(record)]; };
    auto from = std::lower_bound(inShownOrder_.begin(), inShownOrder_.end(), prefix,
                                 [&](int record, const std::string& text) { return shownAt(record) < text; });
    for (auto it = from; it != inShownOrder_.end() && shownAt(*it).compare(0, prefix.size(), prefix) == 0; ++it)
        if (pattern.matches(shownAt(*it))) records.push_back(*it);
    std::sort(records.begin(), records.end());
    return records;
}

}  // namespace tool
