#pragma once
// Member names as the window's list tells them apart: two names whose decoded texts
// are equal but for letter case are one name. The names an add operation (or a
// command line) added are gathered here, to be selected in the list afterwards.

#include <map>
#include <optional>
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
    // The name as added that `name` stands for (letter case ignored), if there is one.
    std::optional<std::string> find(const std::string& name) const;
    bool empty() const { return names_.empty(); }
    std::size_t size() const { return names_.size(); }
    // The names in the list's order (their case-folded texts').
    std::vector<std::string> names() const;

private:
    std::map<std::string, std::string> names_;  // case-folded text -> the name's bytes
};

// The key the list orders and matches names by: the decoded text, case-folded.
std::string nameKey(const std::string& name);

// Why a new member name cannot be given.
enum class NewNameProblem {
    NotShiftJis,  // a character has no CP932 form
    Empty,
    TooLong,   // more than 63 bytes in CP932
    HoldsNul,  // a NUL byte would end the name early
    Taken,     // another member has it, letter case ignored (the list could not tell them apart)
};

// The rules a new member name keeps, one place for the rename dialog and
// morapack-tool: `bytes` is the new name in CP932 (nullopt when the text has no CP932
// form), `current` the member's name now, `others` every other member's name. A
// member that keeps its name (also one longer than a new name may be, as damaged
// tables hold) needs only that no other member has it. Nothing when the name may be
// given.
std::optional<NewNameProblem> newNameProblem(const std::optional<std::string>& bytes, const std::string& current,
                                             const MemberNameSet& others);

}  // namespace archive
