#include "tool/members.h"

#include "platform/cp932.h"
#include "platform/paths.h"
#include "tool/report.h"

namespace tool {

int findMember(const archive::TableImage& table, const std::string& argument) {
    if (const auto encoded = platform::utf8ToCp932(argument)) {
        const int index = table.findByName(*encoded);
        if (index >= 0) return index;
    }
    const int count = int(table.entryCount());
    for (int i = 0; i < count; ++i)
        if (!table.name(i).empty() && displayName(table.name(i)) == argument) return i;
    return -1;
}

}  // namespace tool
