#pragma once
// Members as the command line names them.

#include <string>
#include <unordered_map>
#include <vector>

#include "archive/failure.h"
#include "archive/table.h"

namespace tool {

// Finds the members that MEMBER arguments name, in one table that does not change while
// the finder is used. Each argument costs a hash lookup, whatever the table's size; a
// pattern is matched against the names that begin with its text before the first
// wildcard (found in a sorted index), so only a pattern that begins with a wildcard
// is matched against every member.
class MemberFinder {
public:
    explicit MemberFinder(const archive::TableImage& table);

    // The record of a member named on the command line (UTF-8): the one whose
    // listedName() is the argument (so every name `list` shows can be given back), or
    // the member whose CP932 name is the argument's encoding, or whose name is the
    // argument's bytes when the argument is no UTF-8 but CP932 (a name as a Linux
    // shell hands it over from a file name unzip left in CP932). The first in table
    // order of several; -1 when there is none.
    int find(const std::string& argument);

    // The records a MEMBER argument of extract or delete stands for, in table order:
    // the member find() finds, alone; else, for an argument with wildcards, every
    // member whose name as `list` shows it matches (archive::matchesWildcards); else
    // none.
    std::vector<int> findAll(const std::string& argument);

private:
    // The names as `list` shows them, and the records in the order of those names
    // (made at the first argument that needs them).
    void showNames();
    // The first record whose listedName() is `argument`, or -1.
    int findShown(const std::string& argument);

    const archive::TableImage& table_;
    std::unordered_map<std::string, int> byName_;       // name bytes -> first record
    std::vector<std::string> shown_;                    // record -> listedName()
    std::unordered_map<std::string, int> byShownName_;  // listedName() -> first record
    std::vector<int> inShownOrder_;                     // records sorted by shown_
};

}  // namespace tool
