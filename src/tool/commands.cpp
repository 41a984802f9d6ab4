#include "tool/commands.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/pair_files.h"
#include "archive/archive_session.h"
#include "archive/member_extract.h"
#include "archive/member_list_json.h"
#include "archive/member_name_set.h"
#include "archive/member_stream.h"
#include "archive/staging.h"
#include "platform/cp932.h"
#include "platform/file_status.h"
#include "platform/locked_file.h"
#include "platform/paths.h"
#include "platform/standard_io.h"
#include "tool/members.h"
#include "tool/progress.h"
#include "tool/report.h"

namespace tool {
namespace {

using editor::TextId;

// The failure names its file; `subject` stands in where it names none.
void reportFailure(const Context& context, const std::string& subject, const archive::Failure& failure) {
    printError(failureText(context.texts, failure, subject));
}

// Opens the archive of the command line; reports a failure.
bool openArchive(const Context& context, archive::ArchiveSession& session) {
    if (archive::MaybeFailure failure = session.open(context.tablePath)) {
        reportFailure(context, context.tablePath, *failure);
        return false;
    }
    const std::string settled = settledSaveText(context.texts, session.settledStoppedSave(), context.tablePath);
    if (!settled.empty()) printError(settled);
    return true;
}

bool save(const Context& context, archive::ArchiveSession& session) {
    // A save that rebuilds the pack copies every member into it, in table order.
    std::vector<std::uint32_t> lengths;
    std::uint64_t totalBytes = 0;
    if (context.progress) {
        const archive::TableImage& table = session.table();
        const int count = int(table.entryCount());
        for (int i = 0; i < count; ++i) {
            lengths.push_back(table.storedLength(i));
            totalBytes += lengths.back();
        }
    }
    Progress progress(context.texts, context.progress, TextId::ToolSavingProgress, lengths.size(), totalBytes);
    std::size_t copied = 0;
    std::uint64_t copiedBytes = 0;
    archive::ArchiveSession::SaveProgress events;
    events.afterEachMember = [&] {
        if (copied < lengths.size()) copiedBytes += lengths[copied];
        progress.update(++copied, copiedBytes);
        return true;
    };
    // Within a large member too: the new pack's bytes, less the leading span it keeps.
    const std::uint64_t leading = context.progress ? session.leadingSpan() : 0;
    events.whileCopying = [&](std::uint64_t packBytes) {
        progress.update(copied, packBytes > leading ? packBytes - leading : 0);
        return true;
    };
    if (archive::MaybeFailure failure = session.save(context.workspace->recompress(), events)) {
        reportFailure(context, context.tablePath, *failure);
        return false;
    }
    return true;
}

// The run's status after a write to standard output that gave `error` (0, or errno).
// A reader that has gone ends the run quietly, as it ends a program on Linux.
int outputStatus(const Context& context, int error) {
    if (error == 0) return kOk;
    if (error == EPIPE) return kOutputClosed;
    printError(context.texts(TextId::ToolStandardOutputFailed, context.texts.systemReason(error)));
    return kFailed;
}

int finishOutput(const Context& context) { return outputStatus(context, platform::flushStandardOutput()); }

// Stages the files of `add` or `create` into the archive and saves it. Nothing is
// saved when one file fails: the archive stays as it was.
int addFiles(const Context& context, archive::ArchiveSession& session) {
    const bool replace = !context.options.noReplace;
    const std::vector<std::string>& paths = context.options.args;
    archive::AddReport report;
    archive::MaybeFailure failure;
    {
        std::vector<std::uint64_t> sizes;
        std::uint64_t totalBytes = 0;
        if (context.progress) {
            for (const std::string& file : paths) {
                sizes.push_back(platform::fileSize(file));
                totalBytes += sizes.back();
            }
        }
        Progress progress(context.texts, context.progress, TextId::ToolAddingProgress, paths.size(), totalBytes);
        std::string path;              // the file being staged
        std::size_t notAddedBefore = 0;
        std::size_t current = 0;       // the file being staged, and the bytes before it
        std::uint64_t doneBytes = 0;
        archive::AddEvents events;
        events.mayReplace = [replace](const std::string&) { return replace; };
        events.beforeEach = [&](std::size_t index, const std::string& next) {
            for (; current < index && current < sizes.size(); ++current) doneBytes += sizes[current];
            progress.update(index, doneBytes);
            path = next;
            notAddedBefore = report.notAdded.size();
            return true;
        };
        events.whileCopying = [&](std::uint64_t copied, std::uint64_t) {
            progress.update(current, doneBytes + copied);
            return true;
        };
        // -v names each member a file became (its member kept by --no-replace is not one).
        events.afterEach = [&] {
            std::string name;
            if (context.options.verbose && report.notAdded.size() == notAddedBefore &&
                !archive::memberNameForPath(path, name))
                printVerbose(displayName(name), false);
        };
        failure = session.addFiles(paths, events, report);
    }
    for (const archive::AddReport::NotAdded& file : report.notAdded) {
        if (file.archiveFile)
            printError(context.texts(TextId::ToolArchiveFileSkipped, file.path));
        else
            printError(context.texts(TextId::ToolMemberKept, file.path, displayName(file.member)));
    }
    if (failure) {
        reportFailure(context, report.failedPath, *failure);
        return kFailed;
    }
    session.finishAdding();
    return save(context, session) ? kOk : kFailed;
}

// The bytes of the members, one after the other, on standard output (extract -O).
int extractToStandardOutput(const Context& context, archive::ArchiveSession& session, const std::vector<int>& members) {
    const archive::TableImage& table = session.table();
    std::uint64_t totalBytes = 0;
    for (const int index : members) totalBytes += table.storedLength(index);
    Progress progress(context.texts, context.progress, TextId::ToolExtractingProgress, members.size(), totalBytes);
    const archive::ByteSink toStandardOutput = [](const char* bytes, std::size_t count) {
        return platform::writeStandardOutput(bytes, count);
    };
    archive::MemberStreamer streamer;
    int status = kOk;
    std::uint64_t doneBytes = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const int index = members[i];
        progress.update(i, doneBytes);
        if (context.options.verbose) printVerbose(displayName(table.name(index)), true);
        if (archive::MaybeFailure failure = streamer.copy(session.memberLocation(index), toStandardOutput)) {
            const bool written = failure->code == archive::ErrorCode::ExtractWrite;
            if (written && failure->systemError == EPIPE) return kOutputClosed;
            printError(context.texts(TextId::ToolSaidOf, displayName(table.name(index)),
                                     failureText(context.texts, *failure, context.texts(TextId::ToolStandardOutput))));
            status = kFailed;
            // Standard output that took no more takes none of the next member either,
            // nor what its buffer still holds: said once is enough.
            if (written) return kFailed;
        }
        doneBytes += table.storedLength(index);
    }
    const int finished = finishOutput(context);
    return finished != kOk ? finished : status;
}

}  // namespace

int runList(const Context& context) {
    archive::ArchiveSession session(*context.workspace);
    if (!openArchive(context, session)) return kFailed;
    const archive::TableImage& table = session.table();
    const int count = int(table.entryCount());
    std::string text;
    if (context.options.format == ListFormat::Json) {
        text = archive::memberListJson(table);
    } else if (context.options.format == ListFormat::Csv) {
        text = session.listLines(context.tablePath);
    } else {
        for (int i = 0; i < count; ++i)
            text += listedName(table.name(i)) + "\t" + std::to_string(table.packOffset(i)) + "\t" +
                    std::to_string(table.storedLength(i)) + "\n";
    }
    if (const int status = outputStatus(context, platform::writeStandardOutput(text.data(), text.size())))
        return status;
    return finishOutput(context);
}

int runExtract(const Context& context) {
    archive::ArchiveSession session(*context.workspace);
    if (!openArchive(context, session)) return kFailed;
    const archive::TableImage& table = session.table();
    const bool toStdout = context.options.toStdout;

    std::string folder = context.options.folder.value_or(".");
    if (folder.back() != '/') folder += '/';
    if (!toStdout && !platform::folderExists(folder) && !platform::makeFolders(folder)) {
        printError(context.texts(TextId::ToolCannotCreateFolder, folder, context.texts.systemReason(errno)));
        return kFailed;
    }

    int status = kOk;
    std::vector<int> members;
    const int count = int(table.entryCount());
    std::vector<bool> chosen(std::size_t(count), false);
    // All members when none is named; a list of names (-T) names them, even when empty.
    if (context.options.args.empty() && context.options.nameLists.empty()) {
        for (int i = 0; i < count; ++i) members.push_back(i);
    } else {
        MemberFinder finder(table);
        for (const std::string& argument : context.options.args) {
            const std::vector<int> found = finder.findAll(argument);
            if (found.empty()) {
                printError(context.texts(TextId::ToolNoSuchMember, argument));
                status = kFailed;
            }
            for (const int index : found) {
                if (chosen[std::size_t(index)]) continue;
                chosen[std::size_t(index)] = true;
                members.push_back(index);
            }
        }
    }
    if (toStdout) {
        const int written = extractToStandardOutput(context, session, members);
        return written != kOk ? written : status;
    }

    std::uint64_t totalBytes = 0;
    for (const int index : members) totalBytes += table.storedLength(index);
    Progress progress(context.texts, context.progress, TextId::ToolExtractingProgress, members.size(), totalBytes);
    std::size_t counted = 0;  // members whose bytes doneBytes holds
    std::uint64_t doneBytes = 0;

    // A file that is there is replaced only with --overwrite; a file another member of
    // this run goes to (two names that give one file name) never: the member goes
    // beside it under another name, which a line tells.
    archive::ExtractEvents events;
    events.beforeEach = [&](std::size_t index, const std::string& name) {
        for (; counted < index; ++counted) doneBytes += table.storedLength(members[counted]);
        progress.update(index, doneBytes);
        if (context.options.verbose) printVerbose(displayName(name), false);
        return true;
    };
    events.whileCopying = [&](std::uint64_t copied) {
        progress.update(counted, doneBytes + copied);
        return true;
    };
    events.whenTaken = [&](const std::string& name, const std::string& destination) {
        if (context.options.overwrite) return archive::ExtractChoice::Replace;
        printError(context.texts(TextId::ToolNotWrittenExists, displayName(name), destination));
        return archive::ExtractChoice::Skip;
    };
    events.whenBeside = [&context](const std::string& name, const std::string& met, const std::string& destination) {
        printError(context.texts(TextId::ToolWrittenBeside, displayName(name), destination, met));
    };
    events.whenFailed = [&context](const std::string& name, const std::string& destination,
                                   const archive::Failure& failure) {
        // Which member, then what went wrong with which file.
        printError(context.texts(TextId::ToolSaidOf, displayName(name), failureText(context.texts, failure, destination)));
    };
    const archive::ExtractReport report = session.extractMembers(members, folder, events);
    return report.failed.empty() && report.skipped == 0 ? status : kFailed;
}

int runAdd(const Context& context) {
    archive::ArchiveSession session(*context.workspace);
    if (!openArchive(context, session)) return kFailed;
    if (context.options.args.empty()) return kOk;  // an empty list (-T) adds nothing
    return addFiles(context, session);
}

int runCreate(const Context& context) {
    const std::string packPath = archive::packNameFor(context.tablePath);
    for (const std::string& path : {context.tablePath, packPath}) {
        if (platform::entryExists(path)) {
            printError(context.texts(TextId::ToolExistsAlready, path));
            return kFailed;
        }
    }
    archive::ArchiveSession session(*context.workspace);
    if (archive::MaybeFailure failure = session.startNew()) {
        reportFailure(context, context.tablePath, *failure);
        return kFailed;
    }
    session.setTablePath(context.tablePath);
    return addFiles(context, session);
}

int runDelete(const Context& context) {
    archive::ArchiveSession session(*context.workspace);
    if (!openArchive(context, session)) return kFailed;
    const archive::TableImage& table = session.table();
    // Every member is found before any goes: a name that is missing deletes nothing.
    std::vector<bool> chosen(std::size_t(table.entryCount()), false);
    std::vector<std::string> names;
    MemberFinder finder(table);
    for (const std::string& argument : context.options.args) {
        const std::vector<int> found = finder.findAll(argument);
        if (found.empty()) {
            printError(context.texts(TextId::ToolNoSuchMemberNothingDeleted, argument));
            return kFailed;
        }
        for (const int index : found) {
            if (chosen[std::size_t(index)]) continue;
            chosen[std::size_t(index)] = true;
            names.push_back(table.name(index));
        }
    }
    if (names.empty()) return kOk;  // an empty list (-T) names nothing to delete
    session.removeMembers(names);
    if (!save(context, session)) return kFailed;
    if (context.options.verbose)
        for (const std::string& name : names) printVerbose(displayName(name), false);
    return kOk;
}

int runRename(const Context& context) {
    const std::string& oldArgument = context.options.args[0];
    const std::string& newArgument = context.options.args[1];
    archive::ArchiveSession session(*context.workspace);
    if (!openArchive(context, session)) return kFailed;
    const archive::TableImage& table = session.table();
    const int index = MemberFinder(table).find(oldArgument);
    if (index < 0) {
        printError(context.texts(TextId::ToolNoSuchMember, oldArgument));
        return kFailed;
    }
    // Every other member's name is taken, also one that differs only in letter case:
    // the window's list could not tell the two apart.
    archive::MemberNameSet others;
    const int count = int(table.entryCount());
    for (int i = 0; i < count; ++i)
        if (i != index) others.add(table.name(i));
    const std::optional<std::string> newName = platform::utf8ToCp932(newArgument);
    if (const std::optional<archive::NewNameProblem> problem = archive::newNameProblem(newName, table.name(index), others)) {
        const editor::Texts& texts = context.texts;
        switch (*problem) {
        case archive::NewNameProblem::Empty: printError(texts(TextId::ToolNewNameEmpty)); break;
        case archive::NewNameProblem::NotShiftJis: printError(texts(TextId::ToolNewNameNotShiftJis, newArgument)); break;
        case archive::NewNameProblem::TooLong: printError(texts(TextId::ToolNewNameTooLong, newArgument)); break;
        case archive::NewNameProblem::HoldsNul: printError(texts(TextId::ToolNewNameHoldsNul)); break;
        case archive::NewNameProblem::Taken:
            printError(texts(TextId::ToolNameInUse, newArgument, displayName(*others.find(*newName))));
            break;
        }
        return kFailed;
    }
    const std::string oldName = table.name(index);
    if (*newName == oldName) return kOk;
    // The first member of the old name is the one the finder found: names are unique
    // in a table the program wrote, and find-by-name takes the first.
    session.renameMembers({{oldName, *newName}});
    if (!save(context, session)) return kFailed;
    if (context.options.verbose)
        printVerbose(context.texts(TextId::ToolRenamedLine, displayName(oldName), displayName(*newName)), false);
    return kOk;
}

}  // namespace tool
