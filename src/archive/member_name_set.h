#pragma once
// Member names as the window's list tells them apart: two names whose decoded texts
// are equal but for letter case are one name. The names an add operation (or a
// command line) added are gathered here, to be selected in the list afterwards.

#include <map>
#include <string>
#include <vector>

namespace archive {

class MemberNameSet {
public:
    // Adds a name (CP932 bytes); of names equal but for letter case, the first stays.
    void add(const std::string& name);
    // Removes the name, in whatever letter case it was added.
    void remove(const std::string& name);
    bool contains(const std::string& name) const;
    bool empty() const { return names_.empty(); }
    std::size_t size() const { return names_.size(); }
    // The names in the list's order (their case-folded texts').
    std::vector<std::string> names() const;

private:
    std::map<std::string, std::string> names_;  // case-folded text -> the name's bytes
};

// The key the list orders and matches names by: the decoded text, case-folded.
std::string nameKey(const std::string& name);

}  // namespace archive
