// Member names as the list tells them apart, and the rules of a new name.

#include "archive/member_name_set.h"

#include <gtest/gtest.h>

#include "platform/cp932.h"

namespace {

using archive::MemberNameSet;
using archive::NewNameProblem;

std::string cp932(const char* utf8) { return platform::utf8ToCp932(utf8).value(); }

TEST(MemberNameSet, NamesEqualButForLetterCaseAreOneInTheListsOrder) {
    MemberNameSet names;
    for (const char* name : {"b.bmp", "A.bmp", "a.BMP", "Ａ.bmp", "ａ.bmp", "Ω.x", "ω.X", "c.bmp"}) names.add(cp932(name));
    // The first spelling of each stays; full-width and Greek letters fold as well.
    EXPECT_EQ(names.names(), (std::vector<std::string>{cp932("A.bmp"), cp932("b.bmp"), cp932("c.bmp"), cp932("Ω.x"),
                                                         cp932("Ａ.bmp")}));
    EXPECT_EQ(names.find(cp932("ω.X")), cp932("Ω.x"));
    names.remove(cp932("B.BMP"));
    EXPECT_FALSE(names.contains(cp932("b.bmp")));
    // A name that is no CP932 text is told by its escaped bytes.
    names.add("x\x81");
    EXPECT_TRUE(names.contains("X\x81"));
    EXPECT_FALSE(names.contains("x\x82"));
}

TEST(MemberNameSet, TheRulesOfANewName) {
    MemberNameSet others;
    others.add(cp932("taken.bmp"));
    const std::string current = cp932("mine.bmp");
    const std::string longCurrent(64, 'n');  // a damaged table's name without its end byte
    struct Case {
        std::optional<std::string> bytes;
        std::string current;
        std::optional<NewNameProblem> problem;
    } const cases[] = {
        {cp932("new.bmp"), current, std::nullopt},
        {std::nullopt, current, NewNameProblem::NotShiftJis},
        {std::string(), current, NewNameProblem::Empty},
        {std::string(63, 'n'), current, std::nullopt},
        {std::string(64, 'n'), current, NewNameProblem::TooLong},
        {std::string("a\0b", 3), current, NewNameProblem::HoldsNul},
        {cp932("TAKEN.BMP"), current, NewNameProblem::Taken},
        {current, current, std::nullopt},
        // Keeping a name is only refused when another member has it.
        {longCurrent, longCurrent, std::nullopt},
        {cp932("taken.bmp"), cp932("taken.bmp"), NewNameProblem::Taken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes ? *c.bytes : std::string("(no CP932 form)"));
        EXPECT_EQ(archive::newNameProblem(c.bytes, c.current, others), c.problem);
    }
}

}  // namespace
