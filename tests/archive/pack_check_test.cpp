// Every reader of members' bytes reads only from the pack the open archive's table
// describes: extraction (the window's Extract and drag-out, morapack-tool's extract),
// the preview's reads and extract -O. Another program that saved the archive since it
// was loaded has moved the members, so their old places hold other bytes (shifted by
// one, or another member's): such a pack is refused with SourceChanged, as a save
// refuses it, whenever the change lands, and a staged member is still read from its
// staged file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive_session.h"
#include "archive/member_content.h"
#include "archive/member_read.h"
#include "archive/member_stream.h"
#include "platform/fault_injection.h"
#include "support/ArchiveBuilder.h"

namespace {

using archive::ArchiveSession;
using archive::ErrorCode;
using archive::Operation;
using testsupport::Member;

namespace fs = std::filesystem;

std::string le16(unsigned v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string le32(unsigned v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A plain 24-bit BMP of 2 x 2 pixels, all of one colour: the preview shrinks such
// pictures as it reads them.
std::string plainBitmap(char blue) {
    const std::string row = std::string{blue, 0, 0, blue, 0, 0} + std::string(2, '\0');
    const std::string pixels = row + row;
    return "BM" + le32(unsigned(54 + pixels.size())) + le32(0) + le32(54) + le32(40) + le32(2) + le32(2) + le16(1) +
           le16(24) + le32(0) + le32(unsigned(pixels.size())) + le32(0) + le32(0) + le32(0) + le32(0) + pixels;
}

const std::vector<Member> kMembers = {
    {"a.bmp", "[a: the first member]"},
    {"b.bmp", "[b: the second member]"},
    {"pic.bmp", plainBitmap('\x40')},
};

// One way the reader's bytes are wanted: what it gives, or why not.
struct Read {
    std::string bytes;
    archive::MaybeFailure failure;
};

class PackCheckTest : public ::testing::Test {
public:
    PackCheckTest() { writePair(kMembers, "L"); }
    ~PackCheckTest() override { platform::faults::configure(nullptr); }

    std::string path(const std::string& name) const { return dir_.file(name); }

    // The pair a.tbl / a.pp with `members` behind `lead`, written in place.
    void writePair(const std::vector<Member>& members, const std::string& lead) {
        testsupport::PackLayout layout;
        layout.leading = lead;
        testsupport::writePair(path("a.tbl"), testsupport::buildArchive(members, layout));
    }
    // Another program's save as most tools make one: the new pair (every member one
    // byte later) written beside and renamed over the old one.
    void renameNewPairIntoPlace() {
        testsupport::PackLayout layout;
        layout.leading = "LL";
        testsupport::writePair(path("new.tbl"), testsupport::buildArchive(kMembers, layout));
        fs::rename(path("new.pp"), path("a.pp"));
        fs::rename(path("new.tbl"), path("a.tbl"));
    }
    // ... and as others make one: both files written over in place (the same files).
    void writeNewPairInPlace() { writePair(kMembers, "LL"); }

    // Opens a.tbl in `session` and stages `staged.bin` as a member of that name.
    void openWithAStagedMember(ArchiveSession& session) {
        ASSERT_FALSE(session.open(path("a.tbl")));
        testsupport::writeFile(path("staged.bin"), "[staged bytes]");
        archive::StagedMember staged;
        ASSERT_FALSE(session.stageFile(path("staged.bin"), {}, staged));
        session.finishAdding();
    }

    int recordOf(ArchiveSession& session, const std::string& name) { return session.table().findByName(name); }

    // The ways a member is read, each as its front-ends use it.
    Read extracted(ArchiveSession& session, const std::string& name) {
        fs::remove_all(path("out"));
        fs::create_directories(path("out"));
        const archive::ExtractReport report =
            session.extractMembers({recordOf(session, name)}, path("out/"), archive::ExtractEvents());
        Read read;
        if (!report.failed.empty()) read.failure = report.failed.front().failure;
        if (fs::exists(path("out/" + name))) read.bytes = testsupport::readFile(path("out/" + name));
        // Nothing but the member's own file, never a part file left.
        EXPECT_LE(std::distance(fs::directory_iterator(path("out")), fs::directory_iterator()), 1);
        return read;
    }
    Read looked(ArchiveSession& session, const std::string& name) {
        const archive::MemberHead head = archive::readMemberHead(session.memberLocation(recordOf(session, name)), 4096);
        return {head.bytes, head.failure};
    }
    Read shrunk(ArchiveSession& session, const std::string& name) {
        const std::string original = plainBitmap('\x40');
        archive::ShrunkPicture picture;
        Read read;
        read.failure = archive::readPlainBitmapShrunk(session.memberLocation(recordOf(session, name)),
                                                      *archive::bitmapLayout(original), 8, picture);
        for (const std::uint32_t pixel : picture.pixels) read.bytes += std::to_string(pixel) + " ";
        return read;
    }
    Read streamed(ArchiveSession& session, const std::string& name) {
        archive::MemberStreamer streamer;
        Read read;
        read.failure = streamer.copy(session.memberLocation(recordOf(session, name)), [&](const char* bytes, std::size_t n) {
            read.bytes.append(bytes, n);
            return 0;
        });
        return read;
    }

    using Reader = Read (PackCheckTest::*)(ArchiveSession&, const std::string&);
    struct NamedReader {
        const char* what;
        Reader read;
        const char* member;  // what it reads: a plain picture for the shrink
    };
    static const std::vector<NamedReader>& readers() {
        static const std::vector<NamedReader> all = {
            {"extract", &PackCheckTest::extracted, "b.bmp"},
            {"the preview's look", &PackCheckTest::looked, "b.bmp"},
            {"the preview's shrunk picture", &PackCheckTest::shrunk, "pic.bmp"},
            {"extract -O", &PackCheckTest::streamed, "b.bmp"},
        };
        return all;
    }
    // What a reader gives for `member` of the pair as first written.
    std::string expectedBytes(const NamedReader& reader) {
        if (reader.read == &PackCheckTest::shrunk) {
            const std::uint32_t pixel = 0xFF000040u;
            std::string pixels;
            for (int i = 0; i < 4; ++i) pixels += std::to_string(pixel) + " ";
            return pixels;
        }
        for (const Member& m : kMembers)
            if (m.name == reader.member) return m.bytes;
        return "<no such member>";
    }

    void expectRefused(const Read& read) {
        ASSERT_TRUE(read.failure);
        EXPECT_EQ(read.failure->code, ErrorCode::SourceChanged);
        EXPECT_EQ(read.failure->operation, Operation::ExtractFile);
        EXPECT_EQ(read.failure->path, path("a.pp"));
        EXPECT_EQ(read.bytes, "");
    }

    testsupport::ScopedMasks masks_;
    testsupport::TempFolder dir_;
    testsupport::TestWorkspace workspace_;
};

// The pack changed between the load and the read: every reader refuses it, and a
// staged member is read as before. A save by another program that rewrote only the
// table leaves the pack that the open table describes: it is still read.
TEST_F(PackCheckTest, APackChangedSinceTheLoadIsNotRead) {
    struct Case {
        const char* what;
        std::function<void(PackCheckTest&)> otherProgram;
        bool refused;
    };
    const Case cases[] = {
        {"nobody else", [](PackCheckTest&) {}, false},
        {"a new pair renamed into place", [](PackCheckTest& t) { t.renameNewPairIntoPlace(); }, true},
        {"the pair written over in place", [](PackCheckTest& t) { t.writeNewPairInPlace(); }, true},
        {"a copy of the same pack renamed into place",
         [](PackCheckTest& t) {
             fs::copy_file(t.path("a.pp"), t.path("copy.pp"));
             fs::rename(t.path("copy.pp"), t.path("a.pp"));
         },
         true},
        {"a save that rewrote only the table",
         [](PackCheckTest& t) {
             ArchiveSession other(t.workspace_);
             ASSERT_FALSE(other.open(t.path("a.tbl")));
             other.renameMembers({{"a.bmp", "aa.bmp"}});
             ASSERT_FALSE(other.save(true));
         },
         false},
    };
    for (const Case& c : cases) {
        for (const NamedReader& reader : readers()) {
            SCOPED_TRACE(::testing::Message() << c.what << ", " << reader.what);
            writePair(kMembers, "L");
            ArchiveSession session(workspace_);
            openWithAStagedMember(session);
            c.otherProgram(*this);

            const Read read = (this->*reader.read)(session, reader.member);
            if (c.refused) {
                expectRefused(read);
            } else {
                EXPECT_FALSE(read.failure) << "code " << int(read.failure->code);
                EXPECT_EQ(read.bytes, expectedBytes(reader));
            }
            // The staged member comes from its own file either way.
            if (reader.read != &PackCheckTest::shrunk) {
                const Read staged = (this->*reader.read)(session, "staged.bin");
                EXPECT_FALSE(staged.failure);
                EXPECT_EQ(staged.bytes, "[staged bytes]");
            }
        }
    }
}

// The pack the session's own save wrote is the pack its table describes from then on;
// after another program's save, opening the archive again reads the new pack.
TEST_F(PackCheckTest, OwnSavesAndReopeningReadTheNewPack) {
    for (const NamedReader& reader : readers()) {
        SCOPED_TRACE(reader.what);
        writePair(kMembers, "L");
        ArchiveSession session(workspace_);
        openWithAStagedMember(session);
        ASSERT_EQ(session.removeMembers({"a.bmp"}), 1u);  // the pack is rebuilt: b.bmp moves
        ASSERT_FALSE(session.save(true));
        Read read = (this->*reader.read)(session, reader.member);
        EXPECT_FALSE(read.failure);
        EXPECT_EQ(read.bytes, expectedBytes(reader));

        renameNewPairIntoPlace();
        expectRefused((this->*reader.read)(session, reader.member));
        ASSERT_FALSE(session.open(path("a.tbl")));
        read = (this->*reader.read)(session, reader.member);
        EXPECT_FALSE(read.failure);
        EXPECT_EQ(read.bytes, expectedBytes(reader));
    }
}

// Waits until a file changed now gets a later change time than `path` has: file
// systems keep the times in steps of a clock tick, and a change within the tick of
// the pair's writing would leave them alike.
void waitForTheClockToPass(const std::string& path, const std::string& probe) {
    struct stat pair {};
    struct stat now {};
    ASSERT_EQ(::stat(path.c_str(), &pair), 0);
    for (int attempt = 0; attempt < 2000; ++attempt) {
        testsupport::writeFile(probe, "tick");
        ASSERT_EQ(::stat(probe.c_str(), &now), 0);
        if (now.st_ctim.tv_sec > pair.st_ctim.tv_sec ||
            (now.st_ctim.tv_sec == pair.st_ctim.tv_sec && now.st_ctim.tv_nsec > pair.st_ctim.tv_nsec))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "the clock stands still";
}

// The check is made on the file the reader holds open, not on the name before it, so
// a change that lands after the reader opened the pack is caught: a pack renamed over
// the old one (whose last name then goes, which changes the file the reader holds),
// or the pack written over in place; before anything is put in place or shown (extract
// -O has handed on the bytes read before, and says so).
TEST_F(PackCheckTest, TheCheckIsMadeOnTheOpenPack) {
    struct Case {
        const char* what;
        const char* rules;  // where the reader stops for the other program
        std::function<void(PackCheckTest&)> otherProgram;
    };
    const Case cases[] = {
        {"a new pair renamed into place right after the pack was opened", "pause:open:1:",
         [](PackCheckTest& t) { t.renameNewPairIntoPlace(); }},
        {"the pack written over in place right after it was opened", "pause:open:1:",
         [](PackCheckTest& t) { t.writeNewPairInPlace(); }},
        {"a new pair renamed into place during the read", "fail:copy:1:EXDEV,pause:read:1:",
         [](PackCheckTest& t) { t.renameNewPairIntoPlace(); }},
        {"the pack written over in place during the read", "fail:copy:1:EXDEV,pause:read:1:",
         [](PackCheckTest& t) { t.writeNewPairInPlace(); }},
    };
    for (const Case& c : cases) {
        for (const NamedReader& reader : readers()) {
            SCOPED_TRACE(::testing::Message() << c.what << ", " << reader.what);
            writePair(kMembers, "L");
            ArchiveSession session(workspace_);
            ASSERT_FALSE(session.open(path("a.tbl")));
            (void)session.table();  // sorted before the reader runs
            fs::create_directories(path("out"));

            const std::string pause = path("paused");
            const std::string rules = std::string(c.rules) + pause;
            platform::faults::configure(rules.c_str());
            Read read;
            std::thread reading([&] { read = (this->*reader.read)(session, reader.member); });
            for (int waited = 0; waited < 4000 && !fs::exists(pause); ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const bool paused = fs::exists(pause);
            EXPECT_TRUE(paused) << "the reader never came to the pause";
            if (paused) {
                waitForTheClockToPass(path("a.pp"), path("probe"));
                c.otherProgram(*this);
            }
            fs::remove(pause);
            reading.join();
            platform::faults::configure(nullptr);

            if (reader.read == &PackCheckTest::streamed && std::string(c.rules).find("read") != std::string::npos) {
                // Standard output has taken the bytes read before the change.
                ASSERT_TRUE(read.failure);
                EXPECT_EQ(read.failure->code, ErrorCode::SourceChanged);
            } else {
                expectRefused(read);
            }
        }
    }
}

}  // namespace
