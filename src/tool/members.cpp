/*
 * Finds table records for names typed as UTF-8, trying the encoded name first, then the displayed
 * text, and wildcards only after both have failed.
 */
#include "tool/members.h"

#include "archive/name_pattern.h"
#include "platform/cp932.h"
#include "platform/paths.h"
#include "tool/report.h"

namespace tool {

int findMember(const archive::TableImage& table, const std::string& argument) {
    if (const auto encoded = platform::utf8ToCp932(argument)) {
        const int index = table.findByName(*encoded);
        if (index >= 0) return index;
    }
    // Reached when the argument has no CP932 encoding or its encoding matched nothing; records
    // with an empty name are passed over.
    const int count = int(table.entryCount());
    for (int i = 0; i < count; ++i)
        if (!table.name(i).empty() && displayName(table.name(i)) == argument) return i;
    return -1;
}

std::vector<int> findMembers(const archive::TableImage& table, const std::string& argument) {
    const int exact = findMember(table, argument);
    if (exact >= 0) return {exact};
    std::vector<int> records;
    // Without wildcards the empty list tells the caller that nothing matched.
    if (!archive::hasWildcards(argument)) return records;
    const int count = int(table.entryCount());
    for (int i = 0; i < count; ++i)
        if (!table.name(i).empty() && archive::matchesWildcards(argument, displayName(table.name(i))))
            records.push_back(i);
    return records;
}

}  // namespace tool
