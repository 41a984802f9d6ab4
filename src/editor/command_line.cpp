#include "editor/command_line.h"

#include <optional>

#include "archive/member_name_set.h"
#include "archive/pair_files.h"
#include "archive/save_target.h"
#include "editor/adding.h"
#include "editor/document.h"
#include "editor/questions.h"
#include "editor/texts.h"
#include "platform/cp932.h"
#include "platform/file_status.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace editor {
namespace {

// `path` names one of the tables that failed to load, also through another spelling
// of the same file.
bool isFailedTable(const std::vector<std::string>& failedTables, const std::string& path) {
    for (const std::string& failed : failedTables)
        if (archive::namesTable(path, failed)) return true;
    return false;
}

}  // namespace

bool commandLineFailed(bool hadArguments, int errorBoxes, bool changesDiscarded, bool unsavedAtEnd) {
    return (hadArguments && (errorBoxes > 0 || changesDiscarded)) || unsavedAtEnd;
}

CommandLine::CommandLine(Document& document, AddOperation& adding, Questions& questions, const Texts& texts)
    : document_(document), adding_(adding), questions_(questions), texts_(texts) {}

void CommandLine::skipped(const std::string& argument, const std::string& text, const std::string& title) {
    if (questions_.interactive()) return;
    questions_.show(Message{texts_(TextId::FileAndMessage, argument, text), title, Icon::Error, Buttons::Ok});
}

// `argumentTable` is the table the argument names as opening finds it: when that is
// the loaded table, or one that failed to load, it decides (tableToSave).
void CommandLine::saveAndClose(const std::string& named, const std::string& argumentTable) {
    const std::string found = platform::resolveCaseInsensitive(named);
    if (isFailedTable(failedTables_, named) || isFailedTable(failedTables_, found) ||
        isFailedTable(failedTables_, argumentTable)) {
        showFailure(questions_, texts_,
                    archive::withCause({archive::ErrorCode::TableNotLoaded, archive::Operation::SaveFile}, found, 0));
        return;
    }
    if (!document_.saveTo(document_.session().tableToSave(named, argumentTable))) return;
    document_.discard();
    closeWindow_ = true;
}

CommandLine::Outcome CommandLine::run(const std::vector<std::string>& arguments) {
    archive::MemberNameSet touched;
    std::string outputName;
    bool deleteMode = false;

    for (const std::string& argument : arguments) {
        if (platform::equalsIgnoringAsciiCase(argument, "/d")) {
            deleteMode = true;
        } else if (platform::equalsIgnoringAsciiCase(argument, "/a")) {
            deleteMode = false;
        } else if (archive::isArchiveFile(argument)) {
            // `named` is the table a save writes when no table is found.
            const std::string named = platform::changeExtension(argument, ".tbl");
            const std::string tablePath = archive::tableOfPair(argument);
            if (!document_.isOpen()) {
                if (platform::fileExists(tablePath)) {
                    if (!document_.open(tablePath)) failedTables_.push_back(tablePath);
                } else {
                    outputName = named;
                }
            } else if (document_.hasMembers()) {
                saveAndClose(named, tablePath);
            }
        } else if (deleteMode) {
            const std::optional<std::string> name = platform::utf8ToCp932(argument);
            if (!document_.isOpen() || !name || document_.removeMembers({*name}) == 0) {
                skipped(argument, texts_(TextId::NoSuchMember), texts_(TextId::DeleteMemberTitle));
                continue;
            }
            if (const auto fileName = platform::utf8ToCp932(platform::fileNamePart(argument))) touched.remove(*fileName);
        } else {
            // Nothing there, or a folder: skipped. A FIFO or a device is refused by the
            // staging, which names it.
            const platform::FileKind kind = platform::fileKindOf(argument);
            if (kind == platform::FileKind::None || kind == platform::FileKind::Folder) {
                skipped(argument, texts_(TextId::FileNotFound), texts_.title(archive::Operation::AddFile));
                continue;
            }
            // Without a table (New could not get its memory) nothing can be added.
            if (!document_.isOpen() && !document_.startNew()) continue;
            archive::AddReport report;
            if (adding_.addFiles({argument}, &report))
                for (const std::string& name : report.added.names()) touched.add(name);
        }
    }

    if (document_.isOpen() && !outputName.empty() && document_.hasMembers()) saveAndClose(outputName, outputName);
    document_.commandLineFinished();
    return Outcome{touched.names(), closeWindow_};
}

}  // namespace editor
