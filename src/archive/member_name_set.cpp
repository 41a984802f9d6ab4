/*
 * Keeps names in a map from folded text to original bytes. Adding, removing and looking up all go
 * through the same key function, so they agree on which names are equal, and walking the map gives
 * the key order. The check of a new name relies on such a set for its test of taken names.
 */
#include "archive/member_name_set.h"

#include "archive/table.h"
#include "platform/cp932.h"
#include "platform/name_fold.h"

namespace archive {

std::string nameKey(const std::string& name) { return platform::foldCase(platform::cp932ToUtf8(name)); }

// emplace leaves an existing entry alone: after "A.bmp", adding "a.bmp" changes nothing and find()
// still gives "A.bmp".
void MemberNameSet::add(const std::string& name) { names_.emplace(nameKey(name), name); }

void MemberNameSet::remove(const std::string& name) { names_.erase(nameKey(name)); }

bool MemberNameSet::contains(const std::string& name) const { return names_.count(nameKey(name)) != 0; }

std::optional<std::string> MemberNameSet::find(const std::string& name) const {
    const auto found = names_.find(nameKey(name));
    if (found == names_.end()) return std::nullopt;
    return found->second;
}

std::vector<std::string> MemberNameSet::names() const {
    std::vector<std::string> result;
    result.reserve(names_.size());
    for (const auto& entry : names_) result.push_back(entry.second);
    return result;
}

std::optional<NewNameProblem> newNameProblem(const std::optional<std::string>& bytes, const std::string& current,
                                             const MemberNameSet& others) {
    if (!bytes) return NewNameProblem::NotShiftJis;
    // Compared byte for byte, so a change of letter case alone goes on to the checks below; it
    // passes the last one only because `others` leaves out the member itself.
    if (*bytes == current) return others.contains(current) ? std::optional(NewNameProblem::Taken) : std::nullopt;
    if (bytes->empty()) return NewNameProblem::Empty;
    if (bytes->size() > kMaxNameBytes) return NewNameProblem::TooLong;
    if (bytes->find('\0') != std::string::npos) return NewNameProblem::HoldsNul;
    if (others.contains(*bytes)) return NewNameProblem::Taken;
    return std::nullopt;
}

}  // namespace archive
