// The Extract command: the selected members are written to files of their names in a
// folder the user chooses, from the pack of the archive or from their staged files.
// Nothing of the archive changes.

#include <string>
#include <utility>
#include <vector>

#include "app/DialogSeam.h"
#include "app/ShownName.h"
#include "app/MainWindow.h"
#include "archive/member_extract.h"
#include "app/CommandProgress.h"
#include "app/commands/ExtractMembers.h"
#include "platform/cp932.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace {

constexpr int kProgressDelayMs = 500;
// Members listed one by one in the error box; the rest are counted.
constexpr std::size_t kListedFailures = 20;

QString extractTitle() {
    return QString::fromStdString(archive::titleFor(archive::Operation::ExtractFile));
}


// The folder of the last extraction in this run: the next one starts there.
std::string& lastExtractFolder() {
    static std::string folder;
    return folder;
}

}  // namespace

QString extractFailureList(const std::vector<archive::ExtractReport::Failed>& failed) {
    QStringList lines;
    for (std::size_t i = 0; i < failed.size() && i < kListedFailures; ++i)
        lines << shownName(failed[i].name) + QStringLiteral(": ") +
                     QString::fromStdString(archive::textFor(failed[i].failure));
    if (failed.size() > kListedFailures)
        lines << QString::fromUtf8("ほか %1 件").arg(qulonglong(failed.size() - kListedFailures));
    return QString::fromUtf8("次のメンバーは取り出せませんでした。\n") + lines.join(QLatin1Char('\n'));
}

archive::ExtractReport extractRecords(MainWindow& form, const std::vector<int>& records, const std::string& folder,
                                      CommandProgress& progress, NameClash clash) {
    const QString title = extractTitle();
    enum class ForAll { Ask, Replace, Skip } forAll = ForAll::Ask;
    int current = 0;
    archive::ExtractEvents events;
    events.beforeEach = [&progress, &current](std::size_t index, const std::string& name) {
        current = int(index);
        return progress.step(current, shownName(name));
    };
    events.whileCopying = [&progress, &current] { return progress.step(current); };
    // A file that was there is replaced only after a Yes, or a Yes to all. (One that
    // another member of this run went to is never replaced: the member goes beside it.)
    events.whenTaken = [&](const std::string&, const std::string& destination) {
        if (clash == NameClash::AnotherName) return archive::ExtractChoice::AnotherName;
        if (forAll != ForAll::Ask)
            return forAll == ForAll::Replace ? archive::ExtractChoice::Replace : archive::ExtractChoice::Skip;
        const CommandProgress::Pause waiting(&progress);
        const QString question =
            QString::fromUtf8("%1 は既に存在します。\n置き換えますか？").arg(QString::fromStdString(destination));
        const DialogSeam::Answer answer = form.seam().messageBox(progress.questionParent(), question, title,
                                                                 DialogSeam::Icon::Warning, DialogSeam::Buttons::YesNoAll);
        if (answer == DialogSeam::Answer::Cancel) return archive::ExtractChoice::Stop;
        if (answer == DialogSeam::Answer::YesToAll) forAll = ForAll::Replace;
        if (answer == DialogSeam::Answer::NoToAll) forAll = ForAll::Skip;
        return answer == DialogSeam::Answer::Yes || answer == DialogSeam::Answer::YesToAll
                   ? archive::ExtractChoice::Replace
                   : archive::ExtractChoice::Skip;
    };
    return form.session().extractMembers(records, folder, events);
}

void MainWindow::extractSelected() {
    if (!table_) return;
    const std::vector<int> records = selectedRecords();
    if (records.empty()) return;

    std::string start = lastExtractFolder();
    if (start.empty())
        start = tableFilePath().empty() ? settings_.materialFolder : platform::folderPart(tableFilePath());
    const QString chosen = seam().chooseFolder(this, QStringLiteral("Extract to folder"), QString::fromStdString(start));
    if (chosen.isEmpty()) return;
    std::string folder = chosen.toStdString();
    if (folder.back() != '/') folder += '/';
    lastExtractFolder() = folder;
    // A folder typed into the dialog may not exist yet; a failure shows in each file.
    if (!platform::folderExists(folder)) platform::makeFolders(folder);

    BusyScope busy(*this);
    const QString title = extractTitle();
    archive::ExtractReport report;
    {
        CommandProgress progress(this, title, int(records.size()), kProgressDelayMs);
        report = extractRecords(*this, records, folder, progress, NameClash::Ask);
    }  // the progress dialog closes before the report

    if (!report.failed.empty()) errorBox(extractFailureList(report.failed), title);
}
