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

using editor::TextId;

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

// `text` without the blanks at its ends.
std::string trimmedBlanks(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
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

// The width of the progress line on the screen, in columns: what a clear or a shorter
// text must blank.
std::size_t progressWidth = 0;

// The columns a terminal gives a code point: two for the wide characters of East Asian
// scripts (the Japanese of the progress line), one for the rest.
std::size_t columnsOf(std::uint32_t c) {
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
                      (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                      (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
    return wide ? 2 : 1;
}

// The columns of a UTF-8 text on a terminal.
std::size_t columnsOf(const std::string& text) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = std::max<std::size_t>(1, platform::utf8CharacterLength(text, at));
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        std::uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && at + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
        columns += columnsOf(c);
        at += length;
    }
    return columns;
}

}  // namespace

void showProgressLine(const std::string& text) {
    // Standard output first: on a terminal both streams end up on one screen, and a
    // line of output still in its buffer would land inside the progress line.
    std::fflush(stdout);
    const std::size_t width = columnsOf(text);
    std::string line = "\r" + text;
    if (width < progressWidth) line += std::string(progressWidth - width, ' ') + "\r" + text;
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    progressWidth = width;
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

bool finishStandardOutput(const editor::Texts& texts) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        printError(texts(TextId::ToolStandardOutputFailed, texts.systemReason(errno)));
        return false;
    }
    return true;
}

void printVerbose(const std::string& line, bool toStandardError) {
    clearProgressLine();
    std::fprintf(toStandardError ? stderr : stdout, "%s\n", printableText(line).c_str());
}

namespace {

// What could not be done (a text with the file as its "%1") and why, where the system
// gives no reason (a table whose bytes are no table, a name that Shift-JIS cannot hold).
struct Wording {
    TextId doing;
    std::optional<TextId> why;
};

Wording wordingFor(archive::ErrorCode code) {
    using archive::ErrorCode;
    switch (code) {
    case ErrorCode::OutOfMemory: return {TextId::ToolOutOfMemoryWhile, {}};
    case ErrorCode::TableOpen: return {TextId::ToolCannotOpenTable, {}};
    case ErrorCode::TableRead: return {TextId::ToolCannotReadTable, TextId::ToolNotATable};
    case ErrorCode::ContentOpen: return {TextId::ToolCannotOpen, {}};
    case ErrorCode::ContentRead: return {TextId::ToolCannotRead, TextId::ToolFileShort};
    case ErrorCode::ImageWrite: return {TextId::ToolCannotWrite, {}};
    case ErrorCode::ImageCreate: return {TextId::ToolCannotCreatePack, {}};
    case ErrorCode::TableCreate: return {TextId::ToolCannotCreateTable, {}};
    case ErrorCode::TableWrite: return {TextId::ToolCannotWriteTable, {}};
    case ErrorCode::PackReplace: return {TextId::ToolCannotPlacePack, {}};
    case ErrorCode::TableReplace: return {TextId::ToolCannotPlaceTable, {}};
    case ErrorCode::PackTooLarge: return {TextId::ToolCannotSave, TextId::ToolPackTooLarge};
    case ErrorCode::StagedCreate: return {TextId::ToolCannotStage, TextId::ToolStagingFull};
    case ErrorCode::FileTooLarge: return {TextId::ToolCannotAdd, TextId::ToolFileTooLarge};
    case ErrorCode::NameNotShiftJis: return {TextId::ToolCannotAdd, TextId::ToolNameNotShiftJis};
    case ErrorCode::EmptyMemberName: return {TextId::ToolCannotAdd, TextId::ToolEmptyMemberName};
    case ErrorCode::MemberOutsidePack: return {TextId::ToolOutsidePack, {}};
    case ErrorCode::ExtractCreate: return {TextId::ToolCannotCreate, {}};
    case ErrorCode::ExtractWrite: return {TextId::ToolCannotWrite, {}};
    case ErrorCode::Cancelled: return {TextId::ToolStoppedWhile, {}};
    case ErrorCode::SourceChanged: return {TextId::ToolNotSavedOver, TextId::ToolChangedSinceOpened};
    case ErrorCode::TableReplacedLater: return {TextId::ToolCannotPlaceTable, {}};
    case ErrorCode::SaveUnfinished: return {TextId::ToolCannotOpen, {}};
    case ErrorCode::ExtractOverArchive: return {TextId::ToolNotExtractedOver, TextId::ToolFileOfOpenArchive};
    case ErrorCode::TableNotLoaded: return {TextId::ToolNotSavedOver, TextId::ToolNotLoadedKept};
    case ErrorCode::ListOverOpenArchive: return {TextId::ToolNoListOver, TextId::ToolFileOfOpenArchive};
    case ErrorCode::ListOverArchive: return {TextId::ToolNoListOver, TextId::ToolFileOfAnArchive};
    case ErrorCode::SaveUnproven: return {TextId::ToolCannotOpen, {}};
    case ErrorCode::ReadOnlyTarget: return {TextId::ToolNotSavedOver, TextId::ToolReadOnly};
    case ErrorCode::TargetNotReplaceable: return {TextId::ToolNotSavedOver, {}};
    case ErrorCode::NotRegularFile: return {TextId::ToolCannotAdd, TextId::ToolNotRegularFile};
    case ErrorCode::PairAcrossLinks: return {TextId::ToolNotSavedThroughLink, TextId::ToolPairAcrossLinks};
    case ErrorCode::LinkLeadsNowhere: return {TextId::ToolNotSavedThroughLink, TextId::ToolLinkLeadsNowhere};
    case ErrorCode::SaveFileAsTable: return {TextId::ToolNotSavedAs, TextId::ToolNamedLikeSaveFile};
    case ErrorCode::ArchiveInUse: return {TextId::ToolNotSavedOver, TextId::ToolArchiveInUse};
    case ErrorCode::SourceMissing: return {TextId::ToolCannotReadMembersFrom, TextId::ToolSourceGone};
    }
    return {TextId::ToolFailedOn, {}};
}

// What a stopped save left that stands in the way, and what the user may do about it.
// No advice ever says to remove a file that may be the only copy of a table or pack.
std::string stoppedSaveReason(const editor::Texts& texts, archive::StoppedSaveProblem problem,
                              const std::string& table) {
    using archive::StoppedSaveProblem;
    TextId id = TextId::ToolStoppedSaveUnknown;
    switch (problem) {
    case StoppedSaveProblem::TableWithoutJournal: id = TextId::ToolTableWithoutJournal; break;
    case StoppedSaveProblem::PackWithoutJournal: id = TextId::ToolPackWithoutJournal; break;
    case StoppedSaveProblem::JournalUnreadable: id = TextId::ToolJournalUnreadable; break;
    case StoppedSaveProblem::JournalDamaged: id = TextId::ToolJournalDamaged; break;
    case StoppedSaveProblem::JournalOfAnotherTable: id = TextId::ToolJournalOfAnotherTable; break;
    case StoppedSaveProblem::StrayNewPack: id = TextId::ToolStrayNewPack; break;
    case StoppedSaveProblem::NewTableNotCommitted: id = TextId::ToolNewTableNotCommitted; break;
    case StoppedSaveProblem::PackNotAsCommitted: id = TextId::ToolPackNotAsCommitted; break;
    case StoppedSaveProblem::NewTableMissing: id = TextId::ToolNewTableMissing; break;
    case StoppedSaveProblem::PairChangedSinceSaveBegan: id = TextId::ToolPairChanged; break;
    case StoppedSaveProblem::None: break;
    }
    return texts(id, table, archive::packPathFor(table), archive::tempTablePathFor(table),
                 archive::tempPackPathFor(table), archive::journalPathFor(table));
}

}  // namespace

std::string failureText(const editor::Texts& texts, const archive::Failure& failure, const std::string& subject) {
    const Wording wording = wordingFor(failure.code);
    const std::string& path = failure.path.empty() ? subject : failure.path;
    TextId doing = wording.doing;
    // A save refused by a stopped save's waiting table names the table it did not save over.
    if (failure.code == archive::ErrorCode::SaveUnproven && failure.operation == archive::Operation::SaveFile)
        doing = TextId::ToolNotSavedOver;
    // A member not read from a pack that changed under the run.
    const bool changedUnderRead =
        failure.code == archive::ErrorCode::SourceChanged && failure.operation == archive::Operation::ExtractFile;
    if (changedUnderRead) doing = TextId::ToolNotExtractedFrom;
    // The journal a save keeps beside the pair is written as part of the new table.
    const bool journal = platform::asciiLower(platform::extensionOf(path)) == ".$j$";
    if (journal && (failure.code == archive::ErrorCode::TableCreate || failure.code == archive::ErrorCode::TableWrite))
        doing = TextId::ToolCannotWriteJournal;
    std::string text = texts(doing, path);
    // A text whose file is unknown loses the blank that stood before it.
    if (path.empty()) text = trimmedBlanks(text);
    std::vector<std::string> reasons;
    // Another program holding the archive says so itself.
    const bool held = failure.code != archive::ErrorCode::ArchiveInUse && platform::isHeldElsewhereError(failure.systemError);
    // Files are opened with an exclusive lock that is never waited for: a file in use
    // by another copy of the program fails with EWOULDBLOCK, whose own text ("Resource
    // temporarily unavailable") would not tell the user what is going on.
    if (held) reasons.push_back(texts(TextId::ToolInUse));
    else if (failure.systemError != 0 && failure.code != archive::ErrorCode::ArchiveInUse)
        reasons.push_back(texts.systemReason(failure.systemError));
    else if (changedUnderRead) reasons.push_back(texts(TextId::ToolChangedAfterRead));
    else if (wording.why) reasons.push_back(texts(*wording.why));
    // The two failures of an interrupted save say where the new table waits.
    const std::string waiting = platform::changeExtension(path, ".$t$");
    if (failure.code == archive::ErrorCode::TableReplacedLater) reasons.push_back(texts(TextId::ToolTableWaits, waiting));
    if (failure.code == archive::ErrorCode::SaveUnfinished)
        reasons.push_back(texts(TextId::ToolEarlierSaveStopped, waiting));
    if (failure.code == archive::ErrorCode::SaveUnproven) {
        reasons.push_back(stoppedSaveReason(texts, failure.problem, path));
        reasons.push_back(texts(TextId::ToolFilesLeft, path, archive::packPathFor(path)));
        // Another user's file in a shared folder: only they (or an administrator) may
        // move it, so the user is told whom to ask rather than to move it.
        if (!failure.problemOwner.empty())
            reasons.push_back(texts(TextId::ToolProblemFileOwner, printableText(failure.problemFile),
                                    printableText(failure.problemOwner)));
    }
    for (std::size_t i = 0; i < reasons.size(); ++i)
        text = texts(i == 0 ? TextId::ToolSaidOf : TextId::ToolMoreReasons, text, reasons[i]);
    return text;
}

std::string settledSaveText(const editor::Texts& texts, archive::Recovery settled, const std::string& table) {
    const std::string shown = printableText(table);
    switch (settled) {
    case archive::Recovery::Completed:
        return texts(TextId::ToolSaveCompleted, shown, printableText(archive::tempTablePathFor(table)));
    case archive::Recovery::Discarded: return texts(TextId::ToolSaveDiscarded, shown);
    default: return {};
    }
}

}  // namespace tool
