#include "app/CommandLine.h"

#include <optional>
#include <utility>

#include "app/Document.h"
#include "archive/member_name_set.h"
#include "archive/pair_files.h"
#include "archive/save_target.h"
#include "platform/cp932.h"
#include "platform/file_status.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

CommandLine::CommandLine(Document& document, Services services)
    : document_(document), services_(std::move(services)) {}

namespace {

// `path` names one of the tables that failed to load, also through another spelling
// of the same file.
bool isFailedTable(const std::vector<std::string>& failedTables, const std::string& path) {
    for (const std::string& failed : failedTables)
        if (archive::namesTable(path, failed)) return true;
    return false;
}

}  // namespace

// The table an archive was loaded from is saved where it was found, whatever its
// letter case; any other name is written exactly as given, so that a table that
// differs only in letter case, another archive on Linux, is never written over.
// `argumentTable` is the table the argument names as opening finds it (A.TBL stays
// A.TBL even when a.tbl lies beside it): when that is the loaded table, or one that
// failed to load, it decides, not the .tbl spelling `named`, which may be another
// archive's table. Where a name that is the loaded table (a link to it, a hard link)
// writes is the core's rule, as for every save (save_target.h).
void CommandLine::saveAndClose(const std::string& named, const std::string& argumentTable) {
    const std::string found = platform::resolveCaseInsensitive(named);
    if (isFailedTable(failedTables_, named) || isFailedTable(failedTables_, found) ||
        isFailedTable(failedTables_, argumentTable)) {
        services_.showFailure(
            archive::withCause({archive::ErrorCode::TableNotLoaded, archive::Operation::SaveFile}, found, 0));
        return;
    }
    const archive::ArchiveSession& session = document_.session();
    const std::string target =
        session.isSourceTable(argumentTable) ? argumentTable : session.isSourceTable(found) ? found : named;
    if (!document_.saveTo(target)) return;
    document_.discard();
    closeWindow_ = true;
}

CommandLine::Outcome CommandLine::run(const QStringList& arguments) {
    archive::MemberNameSet touched;
    std::string outputName;
    bool deleteMode = false;

    for (const QString& argumentText : arguments) {
        const std::string argument = argumentText.toStdString();
        if (argumentText.compare(QLatin1String("/d"), Qt::CaseInsensitive) == 0) {
            deleteMode = true;
        } else if (argumentText.compare(QLatin1String("/a"), Qt::CaseInsensitive) == 0) {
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
                services_.skipped(argumentText, QStringLiteral("このメンバーはありません。"),
                                  QStringLiteral("メンバーの削除 - MoraPack"));
                continue;
            }
            if (const auto fileName = platform::utf8ToCp932(platform::fileNamePart(argument))) touched.remove(*fileName);
        } else {
            // Nothing there, or a folder: skipped. A FIFO or a device is refused by the
            // staging, which names it.
            const platform::FileKind kind = platform::fileKindOf(argument);
            if (kind == platform::FileKind::None || kind == platform::FileKind::Folder) {
                services_.skipped(argumentText, QStringLiteral("ファイルが見つかりません。"),
                                  QString::fromStdString(archive::titleFor(archive::Operation::AddFile)));
                continue;
            }
            // Without a table (New could not get its memory) nothing can be added.
            if (!document_.isOpen() && !document_.startNew()) continue;
            archive::AddReport report;
            if (services_.addFile(argument, report))
                for (const std::string& name : report.added.names()) touched.add(name);
        }
    }

    if (document_.isOpen() && !outputName.empty() && document_.hasMembers())
        saveAndClose(outputName, outputName);
    document_.commandLineFinished();
    return Outcome{touched.names(), closeWindow_};
}
