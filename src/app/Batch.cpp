// The command line, worked through once at the window's first activation: archive
// arguments open, name or save an archive, plain arguments add files or (after "/d")
// delete members.

#include <QLabel>

#include <optional>
#include <set>

#include "app/DialogSeam.h"
#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "platform/cp932.h"
#include "platform/file_copy.h"
#include "platform/file_status.h"
#include "platform/locked_file.h"
#include "platform/paths.h"
#include "archive/member_name_set.h"
#include "archive/pair_files.h"

namespace {

// `path` names one of the tables that failed to load, also through another spelling
// of the same file.
bool isFailedTable(const std::set<std::string>& failedTables, const std::string& path) {
    for (const std::string& failed : failedTables)
        if (failed == path || platform::sameFile(failed, path)) return true;
    return false;
}

}  // namespace

void MainWindow::firstActivation() {
    answerForAll_ = false;
    replaceAnswer_ = settings_.replaceOnAdd;
    if (!arguments_.isEmpty()) runCommandLine();
}

// The table an archive was loaded from is saved where it was found, whatever its
// letter case; any other name is written exactly as given, so that a table that
// differs only in letter case, another archive on Linux, is never written over.
// `argumentTable` is the table the argument names as opening finds it (A.TBL stays
// A.TBL even when a.tbl lies beside it): when that is the loaded table, or one that
// failed to load, it decides, not the .tbl spelling `named`, which may be another
// archive's table.
void MainWindow::saveCommandLineArchive(const std::string& named, const std::string& argumentTable,
                                       const std::set<std::string>& failedTables) {
    const std::string found = platform::resolveCaseInsensitive(named);
    if (isFailedTable(failedTables, named) || isFailedTable(failedTables, found) ||
        isFailedTable(failedTables, argumentTable)) {
        showFailure(archive::withCause({archive::ErrorCode::TableNotLoaded, archive::Operation::SaveFile}, found, 0));
        return;
    }
    const std::string& source = sourceTablePath();
    auto isSource = [&source](const std::string& path) {
        return !source.empty() && (path == source || platform::sameFile(path, source));
    };
    const std::string target = isSource(argumentTable) ? source : isSource(found) ? found : named;
    if (!saveArchiveAs(target)) return;
    archiveCleared();
    // The window closes once the whole command line has been worked through.
    closeRequested_ = true;
}

// The window skips an argument that names no file (or, after /d, no member) without a
// word. A run without a display has nobody watching: it says which argument it skipped,
// as an error, so the run ends with status 1.
void MainWindow::reportSkippedArgument(const QString& argument, const QString& text, const QString& title) {
    if (seam().interactive()) return;
    errorBox(argument + QStringLiteral("\r\n") + text, title);
}

void MainWindow::runCommandLine() {
    // The window repaints while files are staged, but takes no command until the
    // command line is done.
    const BusyScope busy(*this);
    // The member names this run added and did not delete again.
    archive::MemberNameSet touched;
    std::string outputName;
    bool deleteMode = false;
    listUpdating_ = true;
    ListBox1->setUpdatesEnabled(false);

    // Tables that failed to load in this run: the user's archives, which a later
    // save-and-close of the run must never replace with another archive.
    std::set<std::string> failedTables;

    for (const QString& argumentText : arguments_) {
        const std::string argument = argumentText.toStdString();
        if (argumentText.compare(QLatin1String("/d"), Qt::CaseInsensitive) == 0) {
            deleteMode = true;
        } else if (argumentText.compare(QLatin1String("/a"), Qt::CaseInsensitive) == 0) {
            deleteMode = false;
        } else if (archive::isArchiveFile(argument)) {
            // `named` is the table a save writes when no table is found.
            const std::string named = platform::changeExtension(argument, ".tbl");
            const std::string tablePath = archive::tableOfPair(argument);
            if (!table_) {
                if (platform::fileExists(tablePath)) {
                    if (!loadTable(tablePath)) failedTables.insert(tablePath);
                } else {
                    outputName = named;
                }
            } else if (session_.memberCount() > 0) {
                saveCommandLineArchive(named, tablePath, failedTables);
            }
        } else if (deleteMode) {
            const std::optional<std::string> name = platform::utf8ToCp932(argument);
            if (!table_ || !name || session_.removeMembers({*name}) == 0) {
                reportSkippedArgument(argumentText, QStringLiteral("このメンバーはありません。"),
                                      QStringLiteral("メンバーの削除 - MoraPack"));
                continue;
            }
            if (const auto fileName = platform::utf8ToCp932(platform::fileNamePart(argument))) touched.remove(*fileName);
        } else {
            // Nothing there, or a folder: skipped. A FIFO or a device is refused by the
            // staging, which names it.
            const platform::FileKind kind = platform::fileKindOf(argument);
            if (kind == platform::FileKind::None || kind == platform::FileKind::Folder) {
                reportSkippedArgument(argumentText, QStringLiteral("ファイルが見つかりません。"),
                                      QString::fromStdString(archive::titleFor(archive::Operation::AddFile)));
                continue;
            }
            if (!table_) {
                newArchive();
                // Without a table (New could not get its memory) nothing can be added.
                if (!table_) continue;
            }
            archive::AddReport report;
            if (addFiles({argument}, report, nullptr))
                for (const std::string& name : report.added.names()) touched.add(name);
        }
    }

    if (table_ && !outputName.empty() && session_.memberCount() > 0)
        saveCommandLineArchive(outputName, outputName, failedTables);
    session_.finishAdding();

    if (table_) {
        refreshListSelecting(touched.names(), true);
        updateCommandState(CommandEvent::BatchFinished);
        showCaption();
    } else {
        archiveCleared();
    }
    ListBox1->setUpdatesEnabled(true);
    listUpdating_ = false;
}
