// verify: checks what loading an archive does not. Loading refuses a table whose bytes
// cannot be what they claim; a table that loads can still be inconsistent (bucket
// slots that disagree with the records, records out of name order, a name twice) or
// point past the end of its pack, which only shows when the member is read.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "archive/table_file.h"
#include "platform/locked_file.h"
#include "tool/commands.h"
#include "tool/report.h"

namespace tool {
namespace {

constexpr std::size_t kNameOffset = 16;

std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// Problems of one kind, each listed, ending with a count when there are many.
class ProblemList {
public:
    explicit ProblemList(std::vector<std::string>& out) : out_(out) {}
    ~ProblemList() {
        if (hidden_ > 0) out_.push_back("... and " + std::to_string(hidden_) + " more of the kind above");
    }
    void add(std::string problem) {
        if (shown_ < kShown) {
            out_.push_back(std::move(problem));
            ++shown_;
        } else {
            ++hidden_;
        }
    }

private:
    static constexpr int kShown = 20;
    std::vector<std::string>& out_;
    int shown_ = 0;
    long long hidden_ = 0;
};

std::vector<std::string> tableProblems(const archive::TableImage& table) {
    std::vector<std::string> problems;
    const std::vector<std::uint8_t>& block = table.block();
    const int count = int(table.entryCount());
    auto nameField = [&block](int i) { return block.data() + archive::kBucketAreaSize + archive::kRecordSize * std::size_t(i) + kNameOffset; };

    {
        ProblemList list(problems);
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* field = nameField(i);
            if (field[0] == 0) list.add("record " + std::to_string(i) + ": empty name");
            else if (!std::memchr(field, 0, archive::kNameFieldSize))
                list.add("record " + std::to_string(i) + " (" + displayName(table.name(i)) + "): name field without its end byte");
        }
    }
    {
        // Each slot counts the records whose name begins with its byte, and points at
        // the first of them: 80 times the records of the slots before it.
        std::uint32_t counted[256] = {};
        for (int i = 0; i < count; ++i) ++counted[nameField(i)[0]];
        ProblemList list(problems);
        std::uint64_t expectedOffset = 0;
        for (unsigned slot = 0; slot < 256; ++slot) {
            const std::uint32_t offset = archive::readLe32(block.data() + 8 * slot);
            const std::uint32_t slotCount = archive::readLe32(block.data() + 8 * slot + 4);
            if (slotCount != counted[slot])
                list.add("bucket " + hexByte(slot) + ": counts " + std::to_string(slotCount) + " records, " +
                         std::to_string(counted[slot]) + " names begin with its byte");
            if (offset != expectedOffset)
                list.add("bucket " + hexByte(slot) + ": offset " + std::to_string(offset) + ", expected " +
                         std::to_string(expectedOffset));
            expectedOffset += std::uint64_t(archive::kRecordSize) * slotCount;
        }
    }
    {
        ProblemList list(problems);
        for (int i = 1; i < count; ++i)
            if (archive::TableImage::compareNames(nameField(i - 1), nameField(i)) > 0)
                list.add("record " + std::to_string(i) + " (" + displayName(table.name(i)) +
                         "): out of name order after " + displayName(table.name(i - 1)));
    }
    {
        std::map<std::string, std::vector<int>> records;
        for (int i = 0; i < count; ++i)
            if (nameField(i)[0] != 0) records[table.name(i)].push_back(i);
        ProblemList list(problems);
        for (const auto& [name, indices] : records) {
            if (indices.size() < 2) continue;
            std::string where;
            for (int i : indices) where += (where.empty() ? "" : ", ") + std::to_string(i);
            list.add("name " + displayName(name) + " appears " + std::to_string(indices.size()) + " times (records " +
                     where + ")");
        }
    }
    return problems;
}

std::vector<std::string> packProblems(const archive::TableImage& table, const std::string& packPath) {
    std::vector<std::string> problems;
    const int count = int(table.entryCount());
    if (count == 0) return problems;
    if (!platform::fileExists(packPath)) {
        problems.push_back("the pack " + packPath + " is missing");
        return problems;
    }
    const std::uint64_t packSize = platform::fileSize(packPath);
    {
        ProblemList list(problems);
        for (int i = 0; i < count; ++i) {
            const std::uint64_t begin = table.packOffset(i);
            const std::uint64_t end = begin + table.storedLength(i);
            if (end > packSize)
                list.add("member " + displayName(table.name(i)) + ": bytes " + std::to_string(begin) + " to " +
                         std::to_string(end) + " lie outside the pack (" + std::to_string(packSize) + " bytes)");
        }
    }
    return problems;
}

}  // namespace

int runVerify(const Context& context) {
    const archive::LoadResult loaded = archive::loadTableFile(context.tablePath, context.workspace->codec());
    if (loaded.failure) {
        // A table that does not load is a failure like every other command's, not one
        // of the problems the check lists.
        printError(failureText(*loaded.failure, context.tablePath));
        return kFailed;
    }
    std::vector<std::string> problems = tableProblems(loaded.table);
    const std::vector<std::string> pack = packProblems(loaded.table, archive::packPathFor(context.tablePath));
    problems.insert(problems.end(), pack.begin(), pack.end());
    for (const std::string& problem : problems) std::printf("%s: %s\n", context.tablePath.c_str(), problem.c_str());
    if (problems.empty())
        std::printf("%s: ok, %d members\n", context.tablePath.c_str(), int(loaded.table.entryCount()));
    std::fflush(stdout);
    return problems.empty() ? kOk : kFailed;
}

}  // namespace tool
