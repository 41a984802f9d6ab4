#pragma once
// Members as the command line names them.

#include <string>
#include <vector>

#include "archive/failure.h"
#include "archive/table.h"

namespace tool {

// The record of a member named on the command line (UTF-8): the member whose CP932
// name is the argument's encoding, else the one whose displayName() is the argument
// (so every name `list` shows can be given back). -1 when there is none.
int findMember(const archive::TableImage& table, const std::string& argument);

// The records a MEMBER argument of extract or delete stands for, in table order: the
// member findMember finds, alone; else, for an argument with wildcards, every member
// whose name as `list` shows it matches (archive::matchesWildcards); else none.
std::vector<int> findMembers(const archive::TableImage& table, const std::string& argument);

}  // namespace tool
