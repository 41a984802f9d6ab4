#include "tool/commands.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "archive/pair_files.h"
#include "archive/archive_session.h"
#include "archive/member_extract.h"
#include "archive/member_name_set.h"
#include "archive/staging.h"
#include "platform/cp932.h"
#include "platform/locked_file.h"
#include "platform/paths.h"
#include "tool/members.h"
#include "tool/report.h"

namespace tool {
namespace {

// The failure names its file; `subject` stands in where it names none.
void reportFailure(const std::string& subject, const archive::Failure& failure) {
    printError(failureText(failure, subject));
}

// Opens the archive of the command line; reports a failure.
bool openArchive(const Context& context, archive::ArchiveSession& session) {
    if (archive::MaybeFailure failure = session.open(context.tablePath)) {
        reportFailure(context.tablePath, *failure);
        return false;
    }
    return true;
}

bool save(const Context& context, archive::ArchiveSession& session) {
    if (archive::MaybeFailure failure = session.save(context.workspace->recompress())) {
        reportFailure(context.tablePath, *failure);
        return false;
    }
    return true;
}

bool finishOutput() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        printError(std::string("cannot write to standard output: ") + std::strerror(errno));
        return false;
    }
    return true;
}

// Stages the files of `add` or `create` into the archive and saves it. Nothing is
// saved when one file fails: the archive stays as it was.
int addFiles(const Context& context, archive::ArchiveSession& session) {
    const bool replace = !context.options.noReplace;
    archive::AddEvents events;
    events.mayReplace = [replace](const std::string&) { return replace; };
    archive::AddReport report;
    const archive::MaybeFailure failure = session.addFiles(context.options.args, events, report);
    for (const archive::AddReport::NotAdded& file : report.notAdded) {
        if (file.archiveFile)
            printError(file.path + ": skipped (table and pack files are never added as members)");
        else
            printError(file.path + ": the member " + displayName(file.member) + " exists and is kept (--no-replace)");
    }
    if (failure) {
        reportFailure(report.failedPath, *failure);
        return kFailed;
    }
    session.finishAdding();
    return save(context, session) ? kOk : kFailed;
}

}  // namespace

int runList(const Context& context) {
    archive::ArchiveSession session(*context.workspace);
    if (!openArchive(context, session)) return kFailed;
    const archive::TableImage& table = session.table();
    const int count = int(table.entryCount());
    if (context.options.csv) {
        // The list export's lines, names and the table's file name in CP932.
        const std::string tableName = platform::fileNamePart(context.tablePath);
        const std::string tableField = platform::utf8ToCp932(tableName).value_or(tableName);
        const std::string lines = session.listLines(tableField);
        std::fwrite(lines.data(), 1, lines.size(), stdout);
    } else {
        for (int i = 0; i < count; ++i)
            std::printf("%s\t%u\t%u\n", displayName(table.name(i)).c_str(), unsigned(table.packOffset(i)),
                        unsigned(table.storedLength(i)));
    }
    return finishOutput() ? kOk : kFailed;
}

int runExtract(const Context& context) {
    archive::ArchiveSession session(*context.workspace);
    if (!openArchive(context, session)) return kFailed;
    const archive::TableImage& table = session.table();

    std::string folder = context.options.folder.value_or(".");
    if (folder.back() != '/') folder += '/';
    if (!platform::folderExists(folder) && !platform::makeFolders(folder)) {
        printError("cannot create the folder " + folder + ": " + std::strerror(errno));
        return kFailed;
    }

    int status = kOk;
    std::vector<int> members;
    std::set<int> chosen;
    const int count = int(table.entryCount());
    if (context.options.args.empty()) {
        for (int i = 0; i < count; ++i) members.push_back(i);
    } else {
        for (const std::string& argument : context.options.args) {
            const int index = findMember(table, argument);
            if (index < 0) {
                printError(argument + ": no such member");
                status = kFailed;
            } else if (chosen.insert(index).second) {
                members.push_back(index);
            }
        }
    }

    // A file that is there is replaced only with --overwrite; a file another member of
    // this run went to (two names that give one file name) never.
    archive::ExtractEvents events;
    events.whenTaken = [&](const std::string& name, const std::string& destination, bool writtenThisRun) {
        if (writtenThisRun) {
            printError(displayName(name) + ": not written, another member of this run went to " + destination);
            return archive::ExtractChoice::Skip;
        }
        if (context.options.overwrite) return archive::ExtractChoice::Replace;
        printError(displayName(name) + ": not written, " + destination + " exists (--overwrite replaces it)");
        return archive::ExtractChoice::Skip;
    };
    events.whenFailed = [](const std::string& name, const std::string& destination, const archive::Failure& failure) {
        // Which member, then what went wrong with which file.
        printError(displayName(name) + ": " + failureText(failure, destination));
    };
    const archive::ExtractReport report = session.extractMembers(members, folder, events);
    return report.failed.empty() && report.skipped == 0 ? status : kFailed;
}

int runAdd(const Context& context) {
    archive::ArchiveSession session(*context.workspace);
    if (!openArchive(context, session)) return kFailed;
    return addFiles(context, session);
}

int runCreate(const Context& context) {
    const std::string packPath = archive::packNameFor(context.tablePath);
    for (const std::string& path : {context.tablePath, packPath}) {
        if (platform::entryExists(path)) {
            printError(path + ": exists already (create makes a new archive; add changes one)");
            return kFailed;
        }
    }
    archive::ArchiveSession session(*context.workspace);
    if (archive::MaybeFailure failure = session.startNew()) {
        reportFailure(context.tablePath, *failure);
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
    std::set<int> chosen;
    std::vector<std::string> names;
    for (const std::string& argument : context.options.args) {
        const int index = findMember(table, argument);
        if (index < 0) {
            printError(argument + ": no such member; nothing deleted");
            return kFailed;
        }
        if (chosen.insert(index).second) names.push_back(table.name(index));
    }
    session.removeMembers(names);
    return save(context, session) ? kOk : kFailed;
}

int runRename(const Context& context) {
    const std::string& oldArgument = context.options.args[0];
    const std::string& newArgument = context.options.args[1];
    archive::ArchiveSession session(*context.workspace);
    if (!openArchive(context, session)) return kFailed;
    const archive::TableImage& table = session.table();
    const int index = findMember(table, oldArgument);
    if (index < 0) {
        printError(oldArgument + ": no such member");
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
        switch (*problem) {
        case archive::NewNameProblem::Empty: printError("the new name is empty"); break;
        case archive::NewNameProblem::NotShiftJis:
            printError(newArgument + ": the new name cannot be written in Shift-JIS (CP932)");
            break;
        case archive::NewNameProblem::TooLong:
            printError(newArgument + ": the new name is longer than 63 bytes in Shift-JIS (CP932)");
            break;
        case archive::NewNameProblem::HoldsNul: printError("the new name holds a NUL character"); break;
        case archive::NewNameProblem::Taken:
            printError(newArgument + ": the name is in use (by " + displayName(*others.find(*newName)) + ")");
            break;
        }
        return kFailed;
    }
    const std::string oldName = table.name(index);
    if (*newName == oldName) return kOk;
    // The first member of the old name is the one findMember found: names are unique
    // in a table the program wrote, and find-by-name takes the first.
    session.renameMembers({{oldName, *newName}});
    return save(context, session) ? kOk : kFailed;
}

}  // namespace tool
