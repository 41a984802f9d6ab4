#include "tool/commands.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "archive/member_extract.h"
#include "archive/table_file.h"
#include "platform/cp932.h"
#include "platform/locked_file.h"
#include "platform/name_fold.h"
#include "platform/paths.h"
#include "tool/archive_edit.h"
#include "tool/members.h"
#include "tool/report.h"

namespace tool {
namespace {

void reportFailure(const std::string& subject, const archive::Failure& failure) {
    printError(subject + ": " + failureText(failure));
}

// Loads the table for a command that only reads it; reports a failure.
bool loadForReading(const Context& context, archive::TableImage& table) {
    archive::LoadResult loaded = archive::loadTableFile(context.tablePath);
    if (loaded.failure) {
        reportFailure(context.tablePath, *loaded.failure);
        return false;
    }
    table = std::move(loaded.table);
    return true;
}

bool finishOutput() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        printError("cannot write to standard output");
        return false;
    }
    return true;
}

// Stages the files of `add` or `create` into the edit and saves it. Nothing is saved
// when one file fails: the archive stays as it was.
int addFiles(const Context& context, ArchiveEdit& edit) {
    const bool replace = !context.options.noReplace;
    for (const std::string& path : context.options.args) {
        if (isArchiveFile(path)) {
            printError(path + ": skipped (table and pack files are never added as members)");
            continue;
        }
        std::string name;
        if (archive::MaybeFailure failure = memberNameForFile(path, name)) {
            reportFailure(path, *failure);
            return kFailed;
        }
        ArchiveEdit::Added added = ArchiveEdit::Added::New;
        if (archive::MaybeFailure failure = edit.addFile(path, name, replace, added)) {
            reportFailure(path, *failure);
            return kFailed;
        }
        if (added == ArchiveEdit::Added::Kept)
            printError(path + ": the member " + displayName(name) + " exists and is kept (--no-replace)");
    }
    if (archive::MaybeFailure failure = edit.save()) {
        reportFailure(context.tablePath, *failure);
        return kFailed;
    }
    return kOk;
}

}  // namespace

int runList(const Context& context) {
    archive::TableImage table = archive::TableImage::newEmpty();
    if (!loadForReading(context, table)) return kFailed;
    const int count = int(table.entryCount());
    if (context.options.csv) {
        // The list export's lines: the offsets a saved pack gives the members (the
        // leading span, then the members back to back in table order), numbers as
        // signed 32-bit values, names and the table's file name in CP932.
        const std::string tableName = platform::fileNamePart(context.tablePath);
        const std::string tableField = platform::utf8ToCp932(tableName).value_or(tableName);
        std::uint32_t running = table.minPackOffset();
        for (int i = 0; i < count; ++i) {
            const std::uint32_t length = table.storedLength(i);
            const std::string line = table.name(i) + "," + std::to_string(std::int32_t(running)) + "," +
                                     std::to_string(std::int32_t(length)) + "," + tableField + "\r\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
            running += length;
        }
    } else {
        for (int i = 0; i < count; ++i)
            std::printf("%s\t%u\t%u\n", displayName(table.name(i)).c_str(), unsigned(table.packOffset(i)),
                        unsigned(table.storedLength(i)));
    }
    return finishOutput() ? kOk : kFailed;
}

int runExtract(const Context& context) {
    archive::TableImage table = archive::TableImage::newEmpty();
    if (!loadForReading(context, table)) return kFailed;

    std::string folder = context.options.folder.value_or(".");
    if (folder.back() != '/') folder += '/';
    if (!platform::folderExists(folder) && !platform::makeFolders(folder)) {
        printError(folder + ": the folder cannot be created");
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

    archive::MemberExtractor extractor(table, context.tablePath);
    std::set<std::string> written;
    for (int index : members) {
        const std::string shown = displayName(table.name(index));
        const std::string fileName = archive::extractedFileName(table.name(index));
        const std::string destination = folder + fileName;
        if (written.count(fileName)) {
            printError(shown + ": not written, another member of this run went to " + destination);
            status = kFailed;
            continue;
        }
        if (!context.options.overwrite && platform::entryExists(destination)) {
            printError(shown + ": not written, " + destination + " exists (--overwrite replaces it)");
            status = kFailed;
            continue;
        }
        if (archive::MaybeFailure failure = extractor.extract(index, destination)) {
            reportFailure(shown, *failure);
            status = kFailed;
            continue;
        }
        written.insert(fileName);
    }
    return status;
}

int runAdd(const Context& context) {
    ArchiveEdit edit(context.tablePath, context.programFolder, context.settings);
    if (archive::MaybeFailure failure = edit.open()) {
        reportFailure(context.tablePath, *failure);
        return kFailed;
    }
    return addFiles(context, edit);
}

int runCreate(const Context& context) {
    const std::string packPath = archive::packPathFor(context.tablePath);
    for (const std::string& path : {context.tablePath, packPath}) {
        if (platform::entryExists(path)) {
            printError(path + ": exists already (create makes a new archive; add changes one)");
            return kFailed;
        }
    }
    ArchiveEdit edit(context.tablePath, context.programFolder, context.settings);
    edit.startNew();
    return addFiles(context, edit);
}

int runDelete(const Context& context) {
    ArchiveEdit edit(context.tablePath, context.programFolder, context.settings);
    if (archive::MaybeFailure failure = edit.open()) {
        reportFailure(context.tablePath, *failure);
        return kFailed;
    }
    archive::TableImage& table = edit.table();
    std::uint32_t removed = 0;
    for (const std::string& argument : context.options.args) {
        const int index = findMember(table, argument);
        if (index < 0) {
            printError(argument + ": no such member; nothing deleted");
            return kFailed;
        }
        table.markDeleted(index);
        ++removed;
    }
    table.sortAndReindex();
    table.releaseRemoved(removed);
    if (archive::MaybeFailure failure = edit.save()) {
        reportFailure(context.tablePath, *failure);
        return kFailed;
    }
    return kOk;
}

int runRename(const Context& context) {
    const std::string& oldArgument = context.options.args[0];
    const std::string& newArgument = context.options.args[1];
    ArchiveEdit edit(context.tablePath, context.programFolder, context.settings);
    if (archive::MaybeFailure failure = edit.open()) {
        reportFailure(context.tablePath, *failure);
        return kFailed;
    }
    archive::TableImage& table = edit.table();
    const int index = findMember(table, oldArgument);
    if (index < 0) {
        printError(oldArgument + ": no such member");
        return kFailed;
    }
    const std::optional<std::string> newName = platform::utf8ToCp932(newArgument);
    if (newArgument.empty()) {
        printError("the new name is empty");
        return kFailed;
    }
    if (!newName) {
        printError(newArgument + ": the new name cannot be written in Shift-JIS (CP932)");
        return kFailed;
    }
    if (newName->size() > archive::kMaxNameBytes) {
        printError(newArgument + ": the new name is longer than 63 bytes in Shift-JIS (CP932)");
        return kFailed;
    }
    if (newName->find('\0') != std::string::npos) {
        printError("the new name holds a NUL character");
        return kFailed;
    }
    // Another member's name, also one that differs only in letter case, is taken: the
    // window's list could not tell the two apart.
    const int count = int(table.entryCount());
    for (int i = 0; i < count; ++i) {
        if (i != index && platform::sameNameIgnoringCase(table.name(i), *newName)) {
            printError(newArgument + ": the name is in use (by " + displayName(table.name(i)) + ")");
            return kFailed;
        }
    }
    if (*newName == table.name(index)) return kOk;
    table.setName(index, *newName);
    if (archive::MaybeFailure failure = edit.save()) {
        reportFailure(context.tablePath, *failure);
        return kFailed;
    }
    return kOk;
}

}  // namespace tool
