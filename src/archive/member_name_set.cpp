#include "archive/member_name_set.h"

#include "platform/cp932.h"
#include "platform/name_fold.h"

namespace archive {

std::string nameKey(const std::string& name) { return platform::foldCase(platform::cp932ToUtf8(name)); }

void MemberNameSet::add(const std::string& name) { names_.emplace(nameKey(name), name); }

void MemberNameSet::remove(const std::string& name) { names_.erase(nameKey(name)); }

bool MemberNameSet::contains(const std::string& name) const { return names_.count(nameKey(name)) != 0; }

std::vector<std::string> MemberNameSet::names() const {
    std::vector<std::string> result;
    result.reserve(names_.size());
    for (const auto& entry : names_) result.push_back(entry.second);
    return result;
}

}  // namespace archive
