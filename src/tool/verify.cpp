// verify: checks what loading an archive does not. Loading refuses a table whose bytes
// cannot be what they claim; a table that loads can still be inconsistent (bucket
// slots that disagree with the records, records out of name order, a name twice) or
// point past the end of its pack, which only shows when the member is read.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "archive/table_file.h"
#include "platform/locked_file.h"
#include "tool/commands.h"
#include "tool/report.h"

namespace tool {
namespace {

using editor::TextId;

std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// Problems of one kind, each listed, ending with a count when there are many.
class ProblemList {
public:
    ProblemList(const editor::Texts& texts, std::vector<std::string>& out) : texts_(texts), out_(out) {}
    ~ProblemList() {
        if (hidden_ > 0) out_.push_back(texts_(TextId::ToolMoreOfKind, hidden_));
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
    const editor::Texts& texts_;
    std::vector<std::string>& out_;
    int shown_ = 0;
    long long hidden_ = 0;
};

// The group a problem is listed and counted in.
int groupOf(archive::TableProblem::Kind kind) {
    using Kind = archive::TableProblem::Kind;
    switch (kind) {
    case Kind::EmptyName:
    case Kind::NameWithoutEnd: return 0;
    case Kind::BucketCount:
    case Kind::BucketOffset: return 1;
    case Kind::OutOfOrder: return 2;
    case Kind::NameRepeated: return 3;
    }
    return 4;
}

std::string describe(const editor::Texts& texts, const archive::TableImage& table,
                     const archive::TableProblem& problem) {
    using Kind = archive::TableProblem::Kind;
    switch (problem.kind) {
    case Kind::EmptyName: return texts(TextId::ToolEmptyName, problem.record);
    case Kind::NameWithoutEnd:
        return texts(TextId::ToolNameWithoutEnd, problem.record, displayName(table.name(problem.record)));
    case Kind::BucketCount:
        return texts(TextId::ToolBucketCount, hexByte(problem.bucket), problem.stored, problem.expected);
    case Kind::BucketOffset:
        return texts(TextId::ToolBucketOffset, hexByte(problem.bucket), problem.stored, problem.expected);
    case Kind::OutOfOrder:
        return texts(TextId::ToolOutOfOrder, problem.record, displayName(table.name(problem.record)),
                     displayName(table.name(problem.record - 1)));
    case Kind::NameRepeated: {
        std::string where;
        for (int i : problem.records) where += (where.empty() ? "" : ", ") + std::to_string(i);
        return texts(TextId::ToolNameRepeated, displayName(problem.name), problem.records.size(), where);
    }
    }
    return {};
}

// The problems the table model finds, in words, each kind listed in its own group.
std::vector<std::string> tableProblems(const editor::Texts& texts, const archive::TableImage& table) {
    std::vector<std::string> problems;
    std::optional<ProblemList> list;
    int group = -1;
    for (const archive::TableProblem& problem : table.problems()) {
        if (groupOf(problem.kind) != group) {
            list.reset();  // its count line first
            list.emplace(texts, problems);
            group = groupOf(problem.kind);
        }
        list->add(describe(texts, table, problem));
    }
    return problems;
}

std::vector<std::string> packProblems(const editor::Texts& texts, const archive::TableImage& table,
                                      const std::string& packPath) {
    std::vector<std::string> problems;
    const int count = int(table.entryCount());
    if (count == 0) return problems;
    if (!platform::fileExists(packPath)) {
        problems.push_back(texts(TextId::ToolPackMissing, packPath));
        return problems;
    }
    const std::uint64_t packSize = platform::fileSize(packPath);
    {
        ProblemList list(texts, problems);
        for (int i = 0; i < count; ++i) {
            const std::uint64_t begin = table.packOffset(i);
            const std::uint64_t end = begin + table.storedLength(i);
            if (end > packSize)
                list.add(texts(TextId::ToolMemberOutsidePack, displayName(table.name(i)), begin, end, packSize));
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
        printError(failureText(context.texts, *loaded.failure, context.tablePath));
        return kFailed;
    }
    const editor::Texts& texts = context.texts;
    std::vector<std::string> problems = tableProblems(texts, loaded.table);
    const std::vector<std::string> pack = packProblems(texts, loaded.table, archive::packPathFor(context.tablePath));
    problems.insert(problems.end(), pack.begin(), pack.end());
    const std::string table = printableText(context.tablePath);
    for (const std::string& problem : problems)
        std::printf("%s\n", texts(TextId::ToolSaidOf, table, printableText(problem)).c_str());
    if (problems.empty()) std::printf("%s\n", texts(TextId::ToolVerifyOk, table, int(loaded.table.entryCount())).c_str());
    std::fflush(stdout);
    return problems.empty() ? kOk : kFailed;
}

}  // namespace tool
