// What a file the program creates in place of another takes from it: owner, group,
// permissions, access control list and extended attributes, as far as this user may
// set them, and never more access than the replaced file gave when a list cannot be
// given.

#include "platform/access_list.h"
#include "platform/file_status.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/locked_file.h"
#include "support/AccessLists.h"
#include "support/TempFolder.h"

namespace {

using testsupport::accessList;
using testsupport::attributeOf;
using testsupport::kAccessListName;
using testsupport::Ownership;
using testsupport::ownershipOf;
using testsupport::setAttribute;
using testsupport::TempFolder;
using testsupport::TestUser;

constexpr uid_t kNobody = 65534;
constexpr gid_t kModders = 4242;  // a group the replaced files belong to
constexpr gid_t kOtherGroup = 4243;

constexpr char kNeedsSuperuser[] = "needs the superuser to make files of other owners";

TEST(FileAccess, TheModeThatStandsInForAListGivesNobodyMore) {
    const std::string wellFormed = accessList("u::rw-,g::r--,o::r--");
    std::string otherVersion = wellFormed;
    otherVersion[0] = '\x01';
    std::string unknownTag = wellFormed;
    unknownTag[4 + 8] = '\x40';
    struct Case {
        const char* name;
        std::string list;
        std::uint32_t mode;
        std::uint32_t expected;
    } const cases[] = {
        // Without the list the group's bits (the mask) would let the group read.
        {"the group refused, a named user reads", accessList("u::rw-,u:1234:r--,g::---,m::r--,o::r--"), 0644, 0604},
        // That user would fall under the group's or the others' bits.
        {"a named user refused what others may", accessList("u::rw-,u:1234:---,g::r--,m::r--,o::r--"), 0644, 0600},
        {"a named group refused what others may", accessList("u::rw-,g::r--,g:4243:---,m::r--,o::r--"), 0644, 0640},
        {"entries that only add", accessList("u::rw-,u:1234:rw-,g::r--,m::rw-,o::---"), 0660, 0640},
        {"the mask limits the group", accessList("u::rw-,g::rw-,g:4243:r--,m::r--,o::r--"), 0644, 0644},
        {"the mask limits a named group, not the others", accessList("u::rw-,g::r--,g:4243:rw-,m::r--,o::rw-"), 0646,
         0644},
        {"no named entries", wellFormed, 0644, 0644},
        {"never more than the mode", accessList("u::rwx,g::rwx,o::rwx"), 0640, 0640},
        {"another version", otherVersion, 0644, 0600},
        {"cut short", wellFormed.substr(0, wellFormed.size() - 3), 0644, 0600},
        {"an unknown entry", unknownTag, 0644, 0600},
        {"no entry for the others", accessList("u::rw-,g::r--"), 0644, 0600},
        {"two masks", accessList("u::rw-,g::r--,m::r--,m::rw-,o::---"), 0640, 0600},
        {"empty", std::string(), 0640, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::modeWithoutAccessList(c.list, c.mode), c.expected);
    }
}

TEST(FileAccess, ANewFileTakesOwnerGroupListAndAttributes) {
    if (::geteuid() != 0) GTEST_SKIP() << kNeedsSuperuser;
    if (const std::string missing = testsupport::attributeSupportMissing(true); !missing.empty()) GTEST_SKIP() << missing;
    TempFolder folder;
    const std::string old = folder / "old";
    testsupport::writeFile(old, "old");
    ASSERT_EQ(::chown(old.c_str(), kNobody, kModders), 0);
    ASSERT_EQ(::chmod(old.c_str(), 0640), 0);
    setAttribute(old, kAccessListName, accessList("u::rw-,u:1234:r--,g::---,m::r--,o::---"));
    setAttribute(old, "user.origin", "modder's own");
    setAttribute(old, "trusted.note", "root's");
    setAttribute(old, "security.note", "label");
    testsupport::writeFile(folder / "plain", "plain");
    ASSERT_EQ(::chown((folder / "plain").c_str(), kNobody, kModders), 0);
    ASSERT_EQ(::chmod((folder / "plain").c_str(), 0604), 0);

    const platform::FileAccess access = platform::accessOf(old);
    ASSERT_TRUE(access.exists);
    EXPECT_EQ(access.owner, kNobody);
    EXPECT_EQ(access.group, kModders);
    EXPECT_EQ(access.mode, 0640u);
    EXPECT_TRUE(access.accessListKnown);
    EXPECT_EQ(access.accessList, attributeOf(old, kAccessListName).value());

    struct Case {
        const char* replaced;
        Ownership expected;
    } const cases[] = {{"old", {kNobody, kModders, 0640}}, {"plain", {kNobody, kModders, 0604}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replaced);
        const std::string created = folder / (std::string("new-") + c.replaced);
        platform::LockedFile file = platform::LockedFile::createExclusive(created, 0600);
        ASSERT_TRUE(file);
        EXPECT_TRUE(platform::adoptAccess(file, platform::accessOf(folder / c.replaced)));
        EXPECT_EQ(ownershipOf(created), c.expected);
        for (const char* name : {kAccessListName, "user.origin", "trusted.note", "security.note"})
            EXPECT_EQ(attributeOf(created, name), attributeOf(folder / c.replaced, name)) << name;
    }
}

// Run as the user nobody, who belongs to the group of the files: their own file keeps
// its owner and group; another's keeps neither (the new file is theirs, in their
// group), yet still its permissions and list. The trusted attribute they cannot read
// is no failure.
TEST(FileAccess, AnotherUserKeepsOwnerAndGroupOnlyWhereTheyMay) {
    if (::geteuid() != 0) GTEST_SKIP() << kNeedsSuperuser;
    if (const std::string missing = testsupport::attributeSupportMissing(true); !missing.empty()) GTEST_SKIP() << missing;
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    const std::string list = accessList("u::rw-,u:1234:r--,g::---,m::r--,o::r--");
    struct Case {
        const char* name;
        uid_t owner;
        gid_t group;
        Ownership expected;
    } const cases[] = {
        {"theirs", kNobody, kModders, {kNobody, kModders, 0644}},
        {"root's", 0, kOtherGroup, {kNobody, kNobody, 0644}},
    };
    const TestUser nobody{kNobody, kNobody, {kModders}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string old = folder / (std::string("old-") + c.name);
        const std::string created = folder / (std::string("new-") + c.name);
        testsupport::writeFile(old, "old");
        ASSERT_EQ(::chown(old.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(old.c_str(), 0644), 0);
        setAttribute(old, kAccessListName, list);
        setAttribute(old, "user.origin", "theirs");
        setAttribute(old, "trusted.note", "root's");
        const int result = testsupport::runAs(nobody, [&] {
            platform::LockedFile file = platform::LockedFile::createExclusive(created, 0600);
            if (!file) return 2;
            return platform::adoptAccess(file, platform::accessOf(old)) ? 0 : 1;
        });
        ASSERT_NE(result, 100) << "cannot become nobody";
        EXPECT_EQ(result, 0);
        EXPECT_EQ(ownershipOf(created), c.expected);
        EXPECT_EQ(attributeOf(created, kAccessListName), list);
        EXPECT_EQ(attributeOf(created, "user.origin"), "theirs");
        EXPECT_EQ(attributeOf(created, "trusted.note"), std::nullopt);
    }
}

// A list the new file cannot be given (here one the kernel refuses: named entries
// without a mask), or one that could not be read, never ends in wider access: the
// mode that stands in for it, or the owner's bits alone. A list the new file took
// from its folder's default list goes: the replaced file's access is what counts.
TEST(FileAccess, AListThatCannotBeGivenLeavesLessNeverMore) {
    if (const std::string missing = testsupport::attributeSupportMissing(); !missing.empty()) GTEST_SKIP() << missing;
    TempFolder folder;
    const std::string plainFolder = folder / "plain";
    const std::string defaultsFolder = folder / "with-defaults";
    ASSERT_EQ(::mkdir(plainFolder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(defaultsFolder.c_str(), 0755), 0);
    setAttribute(defaultsFolder, testsupport::kDefaultListName, accessList("u::rwx,u:1234:rwx,g::r-x,m::rwx,o::---"));

    platform::FileAccess plain;
    plain.exists = true;
    plain.mode = 0640;
    plain.owner = ::geteuid();
    plain.group = ::getegid();
    platform::FileAccess refused = plain;
    refused.mode = 0644;
    refused.accessList = accessList("u::rw-,u:1234:r--,g::---,o::r--");
    platform::FileAccess unknown = plain;
    unknown.mode = 0644;
    unknown.accessListKnown = false;
    struct Case {
        const char* name;
        const platform::FileAccess& replaced;
        bool given;
        mode_t mode;
    } const cases[] = {
        {"a list refused", refused, false, 0604},
        {"a list not known", unknown, false, 0600},
        {"no list", plain, true, 0640},
    };
    for (const std::string& where : {plainFolder, defaultsFolder}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(where + ": " + c.name);
            const std::string created = where + "/" + c.name;
            platform::LockedFile file = platform::LockedFile::createExclusive(created, 0600);
            ASSERT_TRUE(file);
            EXPECT_EQ(platform::adoptAccess(file, c.replaced), c.given);
            EXPECT_EQ(ownershipOf(created).mode, c.mode);
            EXPECT_EQ(attributeOf(created, kAccessListName), std::nullopt);
        }
    }
}

}  // namespace
