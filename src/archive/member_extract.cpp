#include "archive/member_extract.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "archive/member_read.h"
#include "archive/pair_files.h"
#include "archive/span_copy.h"
#include "archive/table_file.h"
#include "platform/cp932.h"
#include "platform/file_copy.h"
#include "platform/name_fold.h"
#include "platform/paths.h"
#include "platform/program_folder.h"

namespace archive {
namespace {

Failure extractFailure(ErrorCode code) { return Failure{code, Operation::ExtractFile}; }

// A UTF-8 sequence that decodes to a C1 control character (U+0080..U+009F).
bool isC1Control(const std::string& text, std::size_t i) {
    return i + 1 < text.size() && static_cast<unsigned char>(text[i]) == 0xC2 &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

const char* const kPartFilePrefix = ".morapack-";
const char* const kPartFileSuffix = ".part";

// A new file beside `destination`, created exclusively: never an existing entry, never
// through a link. `counter` numbers the part files of one reader.
platform::LockedFile createPartFile(const std::string& destination, std::string& partPath, unsigned& counter) {
    const std::string folder = platform::folderPart(destination);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        partPath = folder + kPartFilePrefix + std::to_string(platform::processId()) + "-" + std::to_string(counter++) +
                   kPartFileSuffix;
        platform::LockedFile file = platform::LockedFile::createExclusive(partPath);
        if (file || file.openError() != EEXIST) return file;
    }
    return platform::LockedFile();
}

// Characters no Windows file name may hold (besides "/", "\\" and the control
// characters): ":" would name a stream of the file before it on NTFS, "?" and "*" are
// wildcards, the rest have meanings in a path or to the shell.
bool forbiddenOnWindows(unsigned char c) {
    return c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
}

// The names Windows gives its devices in every folder, whatever extension follows:
// "aux.bmp" opens the device AUX, never a file. Matched without regard to ASCII letter
// case, on the part before the first ".", with the blanks Windows drops after it.
bool namesWindowsDevice(const std::string& name) {
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    stem = platform::asciiLower(stem);
    if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul" || stem == "conin$" || stem == "conout$")
        return true;
    if (stem.size() < 4 || (stem.compare(0, 3, "com") != 0 && stem.compare(0, 3, "lpt") != 0)) return false;
    // COM1-COM9 and LPT1-LPT9. (Windows also counts the superscript digits one to
    // three there; CP932 has no such characters, so no member name holds them.)
    return stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

bool isExtractPartFileName(const std::string& fileName) {
    const std::string prefix = kPartFilePrefix;
    const std::string suffix = kPartFileSuffix;
    return fileName.size() > prefix.size() + suffix.size() && fileName.compare(0, prefix.size(), prefix) == 0 &&
           fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string extractedFileName(const std::string& memberName) {
    const std::string decoded = platform::cp932ToUtf8(memberName);
    std::string name;
    name.reserve(decoded.size() + 1);
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(decoded[i]);
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F || forbiddenOnWindows(c)) {
            name += '_';
        } else if (isC1Control(decoded, i)) {
            name += '_';
            ++i;
        } else {
            name += char(c);
        }
    }
    if (name.empty() || name == "." || name == "..") return "_";
    // Windows drops dots and blanks at the end of a name ("a." would be written as
    // "a"): the last one becomes "_", and the name then ends in a character it keeps.
    if (name.back() == '.' || name.back() == ' ') name.back() = '_';
    if (namesWindowsDevice(name)) name.insert(0, 1, '_');
    return name;
}

MemberExtractor::MemberExtractor(const TableImage& table, std::string sourceTable, std::string sourcePack,
                                 platform::FileIdentity sourcePackIdentity)
    : table_(table),
      sourceTable_(std::move(sourceTable)),
      sourcePack_(std::move(sourcePack)),
      sourcePackIdentity_(sourcePackIdentity) {}

MaybeFailure MemberExtractor::openPack() {
    if (!packTried_) {
        packTried_ = true;
        if (sourceTable_.empty()) {
            packFailure_ = extractFailure(ErrorCode::ContentOpen);
        } else {
            pack_ = platform::LockedFile::openForReading(sourcePack_);
            const long long size = pack_ ? pack_.size() : -1;
            if (!pack_) {
                packFailure_ = packOpenFailure(sourcePack_, sourcePackIdentity_, pack_.openError());
            } else if (size < 0) {
                packFailure_ = withCause(extractFailure(ErrorCode::ContentOpen), sourcePack_, pack_.lastError());
                pack_.close();
            } else {
                packSize_ = std::uint64_t(size);
                // The file opened, not whatever bears the name by now: a pack renamed
                // into place at any moment before is another file.
                packFailure_ = packStillTheSame();
            }
        }
    }
    return packFailure_;
}

MaybeFailure MemberExtractor::packStillTheSame() {
    if (platform::identityOf(pack_) == sourcePackIdentity_) return std::nullopt;
    pack_.close();
    packFailure_ = withCause(extractFailure(ErrorCode::SourceChanged), sourcePack_, 0);
    return packFailure_;
}

bool MemberExtractor::insidePack(int index) {
    if (!table_.stagedPath(index).empty()) return true;
    if (const MaybeFailure unreadable = openPack()) return false;
    return std::uint64_t(table_.packOffset(index)) + table_.storedLength(index) <= packSize_;
}

MaybeFailure MemberExtractor::extract(int index, const std::string& destination, bool replaceExisting,
                                      const CopyWatch& watch) {
    // The open archive's own files are never written: replacing its pack would lose
    // every member, and its table the whole archive. The pack's exact name counts too
    // when the pack was found in another letter case: a file of that name would be
    // taken for the pack from then on; and so does its name in any letter case beside
    // the table, which is the pack once no file has the exact name.
    if (!sourceTable_.empty()) {
        const std::string exactPack = packNameFor(sourceTable_);
        const std::string packName = platform::fileNamePart(exactPack);
        const bool packNameInAnyCase =
            platform::equalsIgnoringAsciiCase(platform::fileNamePart(destination), packName) &&
            platform::sameEntry(platform::folderPart(destination) + packName, exactPack);
        if (packNameInAnyCase || platform::sameEntry(destination, sourceTable_) ||
            platform::sameEntry(destination, sourcePack_) || platform::sameEntry(destination, exactPack))
            return withCause(extractFailure(ErrorCode::ExtractOverArchive), destination, 0);
    }

    const std::string& staged = table_.stagedPath(index);
    if (staged.empty()) {
        if (MaybeFailure failure = openPack()) return failure;
        if (!insidePack(index)) return withCause(extractFailure(ErrorCode::MemberOutsidePack), sourcePack_, 0);
    }

    std::string partPath;
    platform::LockedFile part = createPartFile(destination, partPath, partCounter_);
    if (!part) return withCause(extractFailure(ErrorCode::ExtractCreate), destination, part.openError());

    MaybeFailure failure = copySpan(staged, staged.empty() ? table_.packOffset(index) : 0, part,
                                    staged.empty() ? &pack_ : nullptr, table_.storedLength(index), watch);
    if (failure) {
        // The copier speaks of a save's files; here its destination is the extracted
        // file, named as the caller asked for it rather than by its temporary name.
        failure->operation = Operation::ExtractFile;
        if (failure->code == ErrorCode::ImageWrite) {
            failure->code = ErrorCode::ExtractWrite;
            failure->path = destination;
        }
    }
    const bool closed = part.close();
    if (!failure && !closed) failure = withCause(extractFailure(ErrorCode::ExtractWrite), destination, part.lastError());
    // A pack written to while the member was copied may have given the new pack's
    // bytes: nothing is put in place.
    if (!failure && staged.empty()) failure = packStillTheSame();
    if (!failure) {
        if (replaceExisting) {
            // rename() replaces a link itself, never the file it points to.
            if (!platform::renameFile(partPath, destination))
                failure = withCause(extractFailure(ErrorCode::ExtractWrite), destination, errno);
        } else if (const int error = platform::renameWithoutReplacing(partPath, destination)) {
            failure = withCause(extractFailure(error == EEXIST ? ErrorCode::ExtractCreate : ErrorCode::ExtractWrite),
                                destination, error);
        }
    }
    if (failure) platform::removeFile(partPath);
    return failure;
}

namespace {

// The key under which two file names (UTF-8) are one name in a folder, as Windows
// compares them: its file systems (NTFS, exFAT, the long names of FAT) and Wine's look
// up of a name on Linux take names through a table of one-to-one upper-case mappings,
// with no normalisation, so "A.bmp" and "a.bmp" are one file while full- and
// half-width forms stay apart. Among the characters a member's name can hold (CP932),
// the letters with a case are the ASCII and full-width Latin ones, Greek, Cyrillic
// (with Ё) and the Roman numerals Ⅰ..Ⅹ / ⅰ..ⅹ, which is what foldCase folds. (Its
// one further mapping, of the Angstrom sign to "å", meets no name from CP932, which
// has neither "å" nor "Å".) The same key on every system gives an archive the same
// file names on Linux as on Windows.
std::string fileNameKey(const std::string& fileName) { return platform::foldCase(fileName); }

// "NAME (n).EXT" of `fileName` for the first n from 2 on that `isFree` takes.
std::string numberedName(const std::string& fileName, const std::function<bool(const std::string&)>& isFree) {
    const std::size_t dot = fileName.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot != 0;
    const std::string stem = hasExtension ? fileName.substr(0, dot) : fileName;
    const std::string extension = hasExtension ? fileName.substr(dot) : std::string();
    for (unsigned n = 2;; ++n) {
        const std::string candidate = stem + " (" + std::to_string(n) + ")" + extension;
        if (isFree(candidate)) return candidate;
    }
}

// The file names of one extraction, decided by the member names alone, so that an
// archive gives the same files in every folder and on every system: each member's
// own file name (extractedFileName), but for a member whose file name is, as Windows
// compares names, that of an earlier member of the list: the first "NAME (n).EXT"
// that is neither the name of another member of the list nor one given before.
struct RunNames {
    std::vector<std::string> own;    // each record's own file name
    std::vector<std::string> given;  // the name it goes to
    std::set<std::string> taken;     // the keys of every name given, and of every own name
    std::map<std::string, std::string> firstHolder;  // key -> the name of the first member that has it
};

RunNames runNamesFor(const TableImage& table, const std::vector<int>& records) {
    RunNames names;
    names.own.reserve(records.size());
    for (const int index : records) {
        names.own.push_back(extractedFileName(table.name(index)));
        names.taken.insert(fileNameKey(names.own.back()));
    }
    names.given.reserve(records.size());
    std::set<std::string> given;
    for (const std::string& own : names.own) {
        const std::string key = fileNameKey(own);
        if (given.insert(key).second) {
            names.firstHolder.emplace(key, own);
            names.given.push_back(own);
            continue;
        }
        names.given.push_back(numberedName(
            own, [&](const std::string& candidate) { return !names.taken.count(fileNameKey(candidate)); }));
        names.taken.insert(fileNameKey(names.given.back()));
        given.insert(fileNameKey(names.given.back()));
    }
    return names;
}

}  // namespace

ExtractReport extractMembers(MemberExtractor& extractor, const TableImage& table, const std::vector<int>& records,
                             const std::string& folder, const ExtractEvents& events) {
    ExtractReport report;
    RunNames names = runNamesFor(table, records);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int index = records[i];
        const std::string name = table.name(index);
        if (events.beforeEach && !events.beforeEach(i, name)) {
            report.stopped = true;
            break;
        }
        std::string fileName = names.given[i];
        bool replace = false;
        // A file that was there before: the caller decides. (Only there: no two
        // members of the run have one name, so none goes over another's file.)
        if (platform::entryExists(folder + fileName)) {
            const ExtractChoice choice =
                events.whenTaken ? events.whenTaken(name, folder + fileName) : ExtractChoice::Skip;
            if (choice == ExtractChoice::Stop) {
                report.stopped = true;
                break;
            }
            if (choice == ExtractChoice::Skip) {
                ++report.skipped;
                continue;
            }
            if (choice == ExtractChoice::AnotherName) {
                // Free in the folder as Windows compares names, and no member's name.
                std::set<std::string> present;
                for (const std::string& entry : platform::listFolder(folder.empty() ? "./" : folder))
                    present.insert(fileNameKey(entry));
                fileName = numberedName(names.own[i], [&](const std::string& candidate) {
                    const std::string key = fileNameKey(candidate);
                    return !names.taken.count(key) && !present.count(key) && !platform::entryExists(folder + candidate);
                });
                names.taken.insert(fileNameKey(fileName));
            } else {
                replace = true;
            }
        }
        const std::string destination = folder + fileName;
        if (MaybeFailure failure = extractor.extract(index, destination, replace, events.whileCopying)) {
            if (failure->code == ErrorCode::Cancelled) {
                report.stopped = true;
                break;
            }
            if (events.whenFailed) events.whenFailed(name, destination, *failure);
            report.failed.push_back({name, *failure});
            continue;
        }
        ++report.written;
        const std::string& holder = names.firstHolder.at(fileNameKey(names.own[i]));
        if (names.given[i] != names.own[i] && events.whenBeside)
            events.whenBeside(name, folder + holder, destination);
    }
    return report;
}

}  // namespace archive
