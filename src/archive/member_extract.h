#pragma once
// Taking members back out of an archive: the file name a member is written to, and
// the copy of its bytes (from its pack, or from its staged file while it has one)
// into a file of that name.
//
// Member names come from archives made by anyone, so a name is never trusted as a
// path: whatever it holds, the file lands directly in the chosen folder.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/failure.h"
#include "archive/span_copy.h"
#include "archive/table.h"
#include "platform/file_identity.h"
#include "platform/locked_file.h"

namespace archive {

// The file name (UTF-8) for a member name (CP932 bytes): the decoded name, with every
// "/", "\" and control character replaced by "_", so it names one entry of the folder
// and never a path. "." and ".." (and an empty name) become "_". Bytes that are not
// CP932 keep their "\xNN" escape, its "\" replaced too. The name is one that Windows
// can hold as well, so that an archive extracts to the same file names on every
// system: the characters <>:"|?* become "_", a dot or blank at the end becomes "_",
// and a device name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with any extension)
// gets a "_" in front.
std::string extractedFileName(const std::string& memberName);

// A file name that a MemberExtractor gives the new file beside a destination while
// it copies a member there (".morapack-PID-N.part"): such a file is no member's file,
// and one is left behind only by a copy that could not remove it.
bool isExtractPartFileName(const std::string& fileName);

// Reads the members of one archive for extraction. The pack of the table file is
// opened (and locked) once, when the first unstaged member needs it, and stays open
// for the reader's life. It is read only while it is the pack the table describes:
// another program that saved the archive since it was loaded has moved its members,
// and their old places hold other bytes.
class MemberExtractor {
public:
    // `sourceTable`: the table file whose pack holds the unstaged members ("" for an
    // archive that was never saved: every member is then staged), `sourcePack` that
    // pack as the archive's session found it, and `sourcePackIdentity` its identity when
    // the table was loaded or last saved (the pack the table describes).
    MemberExtractor(const TableImage& table, std::string sourceTable, std::string sourcePack,
                    platform::FileIdentity sourcePackIdentity);

    // Member `index` lies inside its pack (a staged member: always true here; its
    // staged file is checked by the copy). False also when the pack cannot be opened,
    // or is not the pack the table describes.
    bool insidePack(int index);

    // Writes member `index` to `destination`. The bytes go to a new file beside it
    // first, which is put in place only when complete, so a failure leaves the
    // destination as it was.
    // - `replaceExisting`: whatever entry of that name is there (a file, or a link,
    //   which is replaced and never followed) is replaced.
    // - Otherwise an existing entry is never replaced, also one that appeared after
    //   the caller looked: the complete file is linked into place without replacing,
    //   and a name that is taken fails with ExtractCreate (errno EEXIST).
    // A destination that is the source table or its pack (the same path, or the same
    // file under another name) is refused with ExtractOverArchive before anything is
    // written, whatever `replaceExisting` says. A member of a pack that is not the one
    // the table describes (checked on the open pack, before the copy and again after
    // it, before anything is put in place) fails with SourceChanged, the destination as
    // it was. Other failures (title of extracting a file): MemberOutsidePack,
    // ContentOpen / ContentRead (the pack or the staged file), ExtractCreate,
    // ExtractWrite, OutOfMemory. Each names its file and, where the system gave one,
    // its errno.
    // `watch`, when given, runs during the copy with the member's bytes copied so far
    // (see copySpan): false stops it with Cancelled, the destination as it was and no
    // part of the member left anywhere.
    MaybeFailure extract(int index, const std::string& destination, bool replaceExisting,
                         const CopyWatch& watch = {});

private:
    // The pack, open and the one the table describes; else why not.
    MaybeFailure openPack();
    MaybeFailure packStillTheSame();

    const TableImage& table_;
    std::string sourceTable_;
    std::string sourcePack_;
    platform::FileIdentity sourcePackIdentity_;
    platform::LockedFile pack_;
    MaybeFailure packFailure_;
    std::uint64_t packSize_ = 0;
    bool packTried_ = false;
    unsigned partCounter_ = 0;  // numbers this reader's part files
};

// What to do with a member whose file is there already.
enum class ExtractChoice {
    Replace,      // replace the file
    Skip,         // leave it and go on with the next member
    Stop,         // leave it and stop
    AnotherName,  // write the member beside it as "NAME (n).EXT" (the first such name free, in
                  // the folder as Windows compares names, and no other member's)
};

// The events of an extraction of several members.
struct ExtractEvents {
    // Before each member (its place in the list); false stops the extraction there.
    std::function<bool(std::size_t index, const std::string& name)> beforeEach;
    // The file the member `name` goes to was there before this extraction. Empty: skip.
    std::function<ExtractChoice(const std::string& name, const std::string& destination)> whenTaken;
    // The member `name` was written to `destination`, "NAME (n).EXT", because `met`,
    // the file its own name gives, is that of another member of this extraction.
    std::function<void(const std::string& name, const std::string& met, const std::string& destination)> whenBeside;
    // During each member's copy, after each megabyte, with the member's bytes copied so
    // far (a window repaints there and shows them); false stops the extraction, the
    // member being copied not written.
    CopyWatch whileCopying;
    // A member could not be written (after its failure, the extraction goes on).
    std::function<void(const std::string& name, const std::string& destination, const Failure& failure)> whenFailed;
};

struct ExtractReport {
    struct Failed {
        std::string name;  // the member's CP932 name
        Failure failure;
    };
    std::vector<Failed> failed;
    std::size_t written = 0;
    std::size_t skipped = 0;  // members whose file was there and stayed
    bool stopped = false;     // beforeEach or whenTaken stopped it
};

// Writes the records `records` of `table` into `folder` (with its trailing "/"), each
// to the file extractedFileName() gives, through `extractor`: one rule for every
// front-end (the window's Extract and drag-out, morapack-tool's extract). A file that
// is there is replaced only when whenTaken says so; a file that appears after that
// look is never replaced unasked. The file names are decided by the member names
// alone, compared as Windows compares names, on every system: a member whose file
// name is, but for letter case, that of an earlier member of `records` goes beside it
// as the first "NAME (n).EXT" that no other member has, so an archive extracts to the
// same names in every folder and on every system, and no member's file ever holds
// another member's bytes.
ExtractReport extractMembers(MemberExtractor& extractor, const TableImage& table, const std::vector<int>& records,
                             const std::string& folder, const ExtractEvents& events);

}  // namespace archive
