// The member list as JSON.

#include "archive/member_list_json.h"

#include <gtest/gtest.h>

#include "platform/cp932.h"
#include "support/ArchiveBuilder.h"

namespace {

// DEL (0x7F) is escaped like the codes below 0x20, while "/" and "~" pass through. The NUL case
// gives its length explicitly, because a string built from the bare literal would end at the NUL
// and come out empty.
TEST(MemberListJson, StringsEscapeQuotesBackslashesAndControlCharacters) {
    struct Case {
        std::string text;
        std::string json;
    } const cases[] = {
        {"", R"("")"},
        {"a.bmp", R"("a.bmp")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\\b", R"("a\\b")"},
        {"\\x81", R"("\\x81")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\0", 1), R"("\u0000")"},
        {"\x01\x1f\x7f", R"("\u0001\u001f\u007f")"},
        {"/ ~", R"("/ ~")"},
        {"テスト", "\"テスト\""},  // UTF-8 as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(archive::jsonString(c.text), c.json);
    }
}

TEST(MemberListJson, NamesThatAreNoShiftJisCarryTheirBytes) {
    EXPECT_EQ(archive::memberListJson(archive::TableImage::newEmpty()), "[]\n");
    // 0x81 0x20 is a lead byte without its second byte; "ー" is 0x81 0x5B.
    const testsupport::BuiltArchive built = testsupport::buildArchive(
        {{"a.bmp", "AAA"}, {"\x81 x", "B"}, {platform::utf8ToCp932("ー\t").value(), "CC"}});
    // Offsets are running sums of the lengths before them: 0, 3, then 3 + 1 = 4. The undecodable
    // byte turns into the text \x81, whose backslash JSON then doubles, and "raw" holds the whole
    // name in hex: 81 20 78. The third name decodes, so its tab is only escaped and it gets no
    // "raw".
    EXPECT_EQ(archive::memberListJson(built.table),
              "[\n"
              "  {\"name\": \"a.bmp\", \"offset\": 0, \"length\": 3},\n"
              "  {\"name\": \"\\\\x81 x\", \"offset\": 3, \"length\": 1, \"raw\": \"812078\"},\n"
              "  {\"name\": \"ー\\t\", \"offset\": 4, \"length\": 2}\n"
              "]\n");
}

}  // namespace
