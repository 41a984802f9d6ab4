// A member's bytes handed on a piece at a time: from the pack or a staged file, a run
// of members through one streamer, and every failure before or on the way named.

#include "archive/member_stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_identity.h"
#include "platform/locked_file.h"
#include "support/ArchiveBuilder.h"

namespace {

using archive::ErrorCode;
using archive::MemberLocation;
using archive::MemberStreamer;

TEST(MemberStream, HandsOnEachMembersBytesOrSaysWhyNot) {
    testsupport::TempFolder dir;
    const std::string pack = testsupport::patternBytes(3 * MemberStreamer::kPieceBytes, 1);
    const std::string staged = testsupport::patternBytes(5000, 2);
    testsupport::writeFile(dir.file("a.pp"), pack);
    testsupport::writeFile(dir.file("Te00001.$$$"), staged);
    const std::string packPath = dir.file("a.pp");
    const std::string stagedPath = dir.file("Te00001.$$$");
    const std::uint32_t large = std::uint32_t(2 * MemberStreamer::kPieceBytes + 17);
    // The pack as its table describes it.
    const platform::FileIdentity packIdentity = platform::identityOf(packPath);

    struct Case {
        const char* label;
        MemberLocation where;
        int sinkError;                     // what the sink answers to every write
        std::string bytes;                 // what reaches the sink
        std::optional<ErrorCode> failure;
        std::string failurePath;
        int systemError;
    };
    const Case cases[] = {
        {"in the pack", {packPath, 1000, 300, false, packIdentity}, 0, pack.substr(1000, 300), std::nullopt, "", 0},
        {"larger than a piece", {packPath, 5, large, false, packIdentity}, 0, pack.substr(5, large), std::nullopt, "", 0},
        {"to the pack's last byte", {packPath, pack.size() - 10, 10, false, packIdentity}, 0, pack.substr(pack.size() - 10),
         std::nullopt, "", 0},
        {"empty", {packPath, 7, 0, false, packIdentity}, 0, "", std::nullopt, "", 0},
        {"staged", {stagedPath, 0, 5000, true}, 0, staged, std::nullopt, "", 0},
        {"past the pack's end", {packPath, pack.size() - 10, 11, false, packIdentity}, 0, "", ErrorCode::MemberOutsidePack, packPath,
         0},
        {"staged file cut", {stagedPath, 0, 5001, true}, 0, "", ErrorCode::ContentRead, stagedPath, 0},
        {"no such file", {dir.file("b.pp"), 0, 1, false}, 0, "", ErrorCode::ContentOpen, dir.file("b.pp"), ENOENT},
        {"nowhere", {"", 0, 1, false}, 0, "", ErrorCode::ContentOpen, "", 0},
        // The sink's first piece is refused: nothing more is handed on.
        {"write refused", {packPath, 0, large, false, packIdentity}, ENOSPC, pack.substr(0, MemberStreamer::kPieceBytes),
         ErrorCode::ExtractWrite, "", ENOSPC},
    };
    // One streamer for the whole run, as extract -O uses it: the pack it keeps open
    // between members must give each member its own bytes.
    MemberStreamer streamer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string received;
        std::size_t largestPiece = 0;
        const archive::MaybeFailure failure = streamer.copy(c.where, [&](const char* bytes, std::size_t count) {
            received.append(bytes, count);
            largestPiece = std::max(largestPiece, count);
            return c.sinkError;
        });
        EXPECT_EQ(received, c.bytes);
        EXPECT_LE(largestPiece, MemberStreamer::kPieceBytes);
        ASSERT_EQ(failure.has_value(), c.failure.has_value());
        if (!failure) continue;
        EXPECT_EQ(failure->code, *c.failure);
        EXPECT_EQ(failure->operation, archive::Operation::ExtractFile);
        EXPECT_EQ(failure->path, c.failurePath);
        EXPECT_EQ(failure->systemError, c.systemError);
    }
}

TEST(MemberStream, APackHeldByAnotherProgramIsNotRead) {
    testsupport::TempFolder dir;
    testsupport::writeFile(dir.file("a.pp"), "bytes");
    const platform::LockedFile held = platform::LockedFile::openForReading(dir.file("a.pp"));
    ASSERT_TRUE(held);
    MemberStreamer streamer;
    const archive::MaybeFailure failure =
        streamer.copy({dir.file("a.pp"), 0, 5, false}, [](const char*, std::size_t) { return 0; });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, ErrorCode::ContentOpen);
    EXPECT_EQ(failure->systemError, EWOULDBLOCK);
}

}  // namespace
