#include "tool/report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "archive/pair_files.h"
#include "platform/cp932.h"
#include "platform/file_status.h"
#include "platform/paths.h"
#include "platform/text_encoding.h"

namespace tool {

namespace {

bool isControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

void appendEscape(std::string& text, unsigned char byte) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(byte));
    text += escape;
}

// The CP932 character of `length` (1 or 2) bytes at `at` as UTF-8, if it is one.
std::optional<std::string> cp932CharacterAt(const std::string& bytes, std::size_t at, std::size_t length) {
    if (at + length > bytes.size()) return std::nullopt;
    return platform::cp932ToUtf8Strict(bytes.substr(at, length), false);
}

// A name decoded as cp932ToUtf8 decodes it, each backslash byte doubled: the name is
// cut at them, where the decoder stands between two characters as well (a lead byte
// and the byte after it are one character when they form one, else the lead byte is
// a stray byte of its own), and the parts are decoded one by one.
std::string decodedWithBackslashesDoubled(const std::string& name) {
    std::string text;
    std::size_t partBegin = 0;
    for (std::size_t at = 0; at < name.size();) {
        const unsigned char byte = static_cast<unsigned char>(name[at]);
        if (platform::isCp932LeadByte(byte) && cp932CharacterAt(name, at, 2)) {
            at += 2;
            continue;
        }
        if (byte == '\\') {
            text += platform::cp932ToUtf8(name.substr(partBegin, at - partBegin));
            text += "\\\\";
            partBegin = at + 1;
        }
        ++at;
    }
    text += platform::cp932ToUtf8(name.substr(partBegin));
    return text;
}

// Decoded text with its control characters escaped.
std::string withoutControls(const std::string& decoded) {
    std::string text;
    text.reserve(decoded.size());
    for (char c : decoded) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (isControl(byte)) appendEscape(text, byte);
        else text += c;
    }
    return text;
}

}  // namespace

std::string displayName(const std::string& name) { return withoutControls(platform::cp932ToUtf8(name)); }

std::string listedName(const std::string& name) {
    if (name.find('\\') == std::string::npos) return displayName(name);
    return withoutControls(decodedWithBackslashesDoubled(name));
}

std::string printableText(const std::string& text) {
    const bool plain = platform::isValidUtf8(text) &&
                       std::none_of(text.begin(), text.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); });
    if (plain) return text;
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (isControl(byte)) {
            appendEscape(shown, byte);
            ++at;
        } else if (const std::size_t length = platform::utf8CharacterLength(text, at)) {
            shown.append(text, at, length);
            at += length;
        } else if (const std::optional<std::string> character =
                       cp932CharacterAt(text, at, platform::isCp932LeadByte(byte) ? 2 : 1)) {
            shown += *character;
            at += platform::isCp932LeadByte(byte) ? 2 : 1;
        } else {
            appendEscape(shown, byte);
            ++at;
        }
    }
    return shown;
}

namespace {

// The width of the progress line on the screen (its text is ASCII): what a clear or a
// shorter text must blank.
std::size_t progressWidth = 0;

}  // namespace

void showProgressLine(const std::string& text) {
    // Standard output first: on a terminal both streams end up on one screen, and a
    // line of output still in its buffer would land inside the progress line.
    std::fflush(stdout);
    std::string line = "\r" + text;
    if (text.size() < progressWidth) line += std::string(progressWidth - text.size(), ' ') + "\r" + text;
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    progressWidth = text.size();
}

void clearProgressLine() {
    if (progressWidth == 0) return;
    std::fputs(("\r" + std::string(progressWidth, ' ') + "\r").c_str(), stderr);
    std::fflush(stderr);
    progressWidth = 0;
}

void printError(const std::string& message) {
    clearProgressLine();
    std::fprintf(stderr, "morapack-tool: %s\n", printableText(message).c_str());
}

bool finishStandardOutput() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        printError(std::string("cannot write to standard output: ") + std::strerror(errno));
        return false;
    }
    return true;
}

void printVerbose(const std::string& line, bool toStandardError) {
    clearProgressLine();
    std::fprintf(toStandardError ? stderr : stdout, "%s\n", printableText(line).c_str());
}

namespace {

// What could not be done (followed by the file) and why, where the system gives no
// reason (a table whose bytes are no table, a name that Shift-JIS cannot hold).
struct Wording {
    const char* doing;
    const char* why;
};

Wording wordingFor(archive::ErrorCode code) {
    using archive::ErrorCode;
    switch (code) {
    case ErrorCode::OutOfMemory: return {"out of memory while working on", ""};
    case ErrorCode::TableOpen: return {"cannot open the table", ""};
    case ErrorCode::TableRead:
        return {"cannot read the table", "not a table, damaged, or masked with other codes (see --codes)"};
    case ErrorCode::ContentOpen: return {"cannot open", ""};
    case ErrorCode::ContentRead: return {"cannot read", "the file is shorter than expected"};
    case ErrorCode::ImageWrite: return {"cannot write", ""};
    case ErrorCode::ImageCreate: return {"cannot create the new pack", ""};
    case ErrorCode::TableCreate: return {"cannot create the new table", ""};
    case ErrorCode::TableWrite: return {"cannot write the new table", ""};
    case ErrorCode::PackReplace: return {"cannot put the new pack in place as", ""};
    case ErrorCode::TableReplace: return {"cannot put the new table in place as", ""};
    case ErrorCode::PackTooLarge: return {"cannot save", "the pack would reach 4 GiB"};
    case ErrorCode::StagedCreate: return {"cannot create a staged file for", "the staging folder Temp/ is full or not writable"};
    case ErrorCode::FileTooLarge: return {"cannot add", "a member must be smaller than 4 GiB"};
    case ErrorCode::NameNotShiftJis: return {"cannot add", "the file name cannot be written in Shift-JIS (CP932)"};
    case ErrorCode::EmptyMemberName: return {"cannot add", "the file name gives an empty member name (nothing after its \"!\")"};
    case ErrorCode::MemberOutsidePack: return {"the member's bytes lie outside the pack", ""};
    case ErrorCode::ExtractCreate: return {"cannot create", ""};
    case ErrorCode::ExtractWrite: return {"cannot write", ""};
    case ErrorCode::Cancelled: return {"stopped while working on", ""};
    case ErrorCode::SourceChanged:
        return {"not saved over", "another program changed it since it was opened; open it again"};
    case ErrorCode::TableReplacedLater: return {"cannot put the new table in place as", ""};
    case ErrorCode::SaveUnfinished:
        return {"cannot open", ""};
    case ErrorCode::ExtractOverArchive: return {"not extracted over", "it is a file of the open archive"};
    case ErrorCode::TableNotLoaded: return {"not saved over", "it could not be read, so it is kept"};
    case ErrorCode::ListOverOpenArchive: return {"no list written over", "it is a file of the open archive"};
    case ErrorCode::ListOverArchive:
        return {"no list written over", "it is the table or pack of an archive"};
    case ErrorCode::SaveUnproven: return {"cannot open", ""};
    case ErrorCode::ReadOnlyTarget: return {"not saved over", "it is read-only"};
    case ErrorCode::TargetNotReplaceable: return {"not saved over", ""};
    case ErrorCode::NotRegularFile: return {"cannot add", "not a regular file"};
    case ErrorCode::PairAcrossLinks:
        return {"not saved through the link",
                "the table and its pack would not lie side by side as one pair (a link leads one of them into another "
                "folder, or to another archive's file); save under the files' own names"};
    case ErrorCode::LinkLeadsNowhere: return {"not saved through the link", "it leads to no file"};
    case ErrorCode::SaveFileAsTable:
        return {"not saved as", "it is named like a save's temporary file (.$p$, .$t$, .$j$); choose another name"};
    }
    return {"failed on", ""};
}

// What a stopped save left that stands in the way, and what the user may do about it.
// No advice ever says to remove a file that may be the only copy of a table or pack.
std::string stoppedSaveReason(archive::StoppedSaveProblem problem, const std::string& table) {
    using archive::StoppedSaveProblem;
    const std::string pack = archive::packPathFor(table);
    const std::string newTable = archive::tempTablePathFor(table);
    const std::string newPack = archive::tempPackPathFor(table);
    const std::string journal = archive::journalPathFor(table);
    const std::string ifWhole = "; if " + table + " and " + pack + " are the archive as you want it, move ";
    switch (problem) {
    case StoppedSaveProblem::TableWithoutJournal:
        return "a table waits in " + newTable + " from a save that left no journal, and nothing proves which pack it "
               "belongs to; it may be the only copy of a table" + ifWhole + newTable + " out of the folder (keep it)";
    case StoppedSaveProblem::PackWithoutJournal:
        return "a pack waits in " + newPack + " from a save that left no journal (some tools delete the pack before "
               "they rename the new one into place); it may be the only copy of a pack" + ifWhole + newPack +
               " out of the folder (keep it)";
    case StoppedSaveProblem::JournalUnreadable:
        return "the journal of a stopped save, " + journal + ", cannot be read; open the archive as a user who may "
               "read it";
    case StoppedSaveProblem::JournalDamaged:
        return "the journal of a stopped save, " + journal + ", is damaged, so nothing proves which table describes " +
               pack;
    case StoppedSaveProblem::JournalOfAnotherTable:
        return journal + " is the journal of a stopped save of another table, whose name differs from " + table +
               " only in letter case; open that table first";
    case StoppedSaveProblem::StrayNewPack:
        return newPack + " lies beside the journal of a save that wrote no pack, so it is no file of that save";
    case StoppedSaveProblem::NewTableNotCommitted:
        return "the table waiting in " + newTable + " is not the one the journal " + journal + " names";
    case StoppedSaveProblem::PackNotAsCommitted:
        return pack + " is neither the pack the stopped save's new table describes nor the one it found (it was "
               "restored or changed since)";
    case StoppedSaveProblem::NewTableMissing:
        return "a stopped save put its new pack in place as " + pack + ", but its new table " + newTable +
               " is gone, and " + table + " does not describe that pack";
    case StoppedSaveProblem::PairChangedSinceSaveBegan:
        return table + " or " + pack + " changed after a save of them began, which then stopped";
    case StoppedSaveProblem::None: break;
    }
    return "a save of it stopped, and nothing proves what it left";
}

}  // namespace

std::string failureText(const archive::Failure& failure, const std::string& subject) {
    const Wording wording = wordingFor(failure.code);
    const std::string& path = failure.path.empty() ? subject : failure.path;
    std::string text = wording.doing;
    // A save refused by a stopped save's waiting table names the table it did not save over.
    if (failure.code == archive::ErrorCode::SaveUnproven && failure.operation == archive::Operation::SaveFile)
        text = "not saved over";
    // A member not read from a pack that changed under the run.
    const bool changedUnderRead =
        failure.code == archive::ErrorCode::SourceChanged && failure.operation == archive::Operation::ExtractFile;
    if (changedUnderRead) text = "not extracted from";
    // The journal a save keeps beside the pair is written as part of the new table.
    const bool journal = platform::asciiLower(platform::extensionOf(path)) == ".$j$";
    if (journal && (failure.code == archive::ErrorCode::TableCreate || failure.code == archive::ErrorCode::TableWrite))
        text = "cannot write the save's journal";
    if (!path.empty()) text += " " + path;
    std::vector<std::string> reasons;
    // Files are opened with an exclusive lock that is never waited for: a file in use
    // by another copy of the program fails with EWOULDBLOCK, whose own text ("Resource
    // temporarily unavailable") would not tell the user what is going on.
    if (failure.systemError == EWOULDBLOCK) reasons.push_back("in use by another program (locked)");
    else if (failure.systemError != 0) reasons.push_back(platform::errorText(failure.systemError));
    else if (changedUnderRead) reasons.push_back("another program changed it after the table was read");
    else if (*wording.why) reasons.push_back(wording.why);
    // The two failures of an interrupted save say where the new table waits.
    const std::string waiting = platform::changeExtension(path, ".$t$");
    if (failure.code == archive::ErrorCode::TableReplacedLater)
        reasons.push_back("the new pack is in place and the new table waits in " + waiting +
                          "; the save completes when the archive is next opened");
    if (failure.code == archive::ErrorCode::SaveUnfinished)
        reasons.push_back("an earlier save stopped with its new table in " + waiting +
                          ", which cannot be put in place");
    if (failure.code == archive::ErrorCode::SaveUnproven) {
        reasons.push_back(stoppedSaveReason(failure.problem, path));
        reasons.push_back(path + ", " + archive::packPathFor(path) + " and the files of the save are left as they are");
        // Another user's file in a shared folder: only they (or an administrator) may
        // move it, so the user is told whom to ask rather than to move it.
        if (!failure.problemOwner.empty())
            reasons.push_back(printableText(failure.problemFile) + " belongs to the user " +
                              printableText(failure.problemOwner) +
                              ", and only they or an administrator may move it: ask them to look at it");
    }
    for (std::size_t i = 0; i < reasons.size(); ++i) text += (i == 0 ? ": " : "; ") + reasons[i];
    return text;
}

std::string settledSaveText(archive::Recovery settled, const std::string& table) {
    const std::string shown = printableText(table);
    switch (settled) {
    case archive::Recovery::Completed:
        return shown + ": an earlier save of it had stopped before its last step; its new table " +
               printableText(archive::tempTablePathFor(table)) + " was put in place now, so that save is finished";
    case archive::Recovery::Discarded:
        return shown + ": an earlier save of it had stopped before it replaced anything; its files were removed, "
               "and the archive is as it was before that save";
    default: return {};
    }
}

}  // namespace tool
