// The Extract command: the selected members are written to files of their names in a
// folder the user chooses, from the pack of the archive or from their staged files.
// Nothing of the archive changes.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProgressDialog>

#include <deque>
#include <limits>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/DialogSeam.h"
#include "app/MainForm.h"
#include "archive/member_extract.h"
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

QString shown(const std::string& bytes) { return QString::fromStdString(platform::cp932ToUtf8(bytes)); }

// The folder of the last extraction in this run: the next one starts there.
std::string& lastExtractFolder() {
    static std::string folder;
    return folder;
}

// The progress dialog, shown when the command decides rather than by its own clock.
class ExtractProgress : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;
    using QProgressDialog::forceShow;
};

struct Failed {
    std::string name;
    archive::Failure failure;
};

QString failureList(const std::vector<Failed>& failed) {
    QStringList lines;
    for (std::size_t i = 0; i < failed.size() && i < kListedFailures; ++i)
        lines << shown(failed[i].name) + QStringLiteral(": ") +
                     QString::fromStdString(archive::textFor(failed[i].failure.code));
    if (failed.size() > kListedFailures)
        lines << QString::fromUtf8("ほか %1 件").arg(qulonglong(failed.size() - kListedFailures));
    return QString::fromUtf8("次のメンバーは取り出せませんでした。\n") + lines.join(QLatin1Char('\n'));
}

}  // namespace

void TMainForm::Extract1Click() {
    if (!FTable) return;
    // The end marker, the last line, is never a member.
    std::vector<std::string> names;
    for (int row = 0; row + 1 < ListBox1->count(); ++row)
        if (ListBox1->item(row)->isSelected()) names.push_back(lineBytes(row));
    if (names.empty()) return;

    std::string start = lastExtractFolder();
    if (start.empty()) start = FTableFileName.empty() ? FMaterialFolder : platform::folderPart(FTableFileName);
    const QString chosen = seam().chooseFolder(this, QStringLiteral("Extract to folder"), QString::fromStdString(start));
    if (chosen.isEmpty()) return;
    std::string folder = chosen.toStdString();
    if (folder.back() != '/') folder += '/';
    lastExtractFolder() = folder;
    // A folder typed into the dialog may not exist yet; a failure shows in each file.
    if (!platform::folderExists(folder)) platform::makeFolders(folder);

    // Each line stands for the first record of its name in table order; lines of a
    // name that the table repeats take its following records.
    std::unordered_map<std::string, std::deque<int>> recordsByName;
    for (const std::string& name : names) recordsByName.emplace(name, std::deque<int>());
    const int count = int(FTable->entryCount());
    for (int index = 0; index < count; ++index) {
        const auto found = recordsByName.find(FTable->name(index));
        if (found != recordsByName.end()) found->second.push_back(index);
    }
    std::vector<int> records;
    for (const std::string& name : names) {
        std::deque<int>& queue = recordsByName[name];
        if (queue.empty()) continue;
        records.push_back(queue.front());
        queue.pop_front();
    }

    BusyScope busy(*this);
    const QString title = extractTitle();
    // The dialog's own delay runs on while a question waits for its answer, and would
    // put the dialog over the question. The delay is kept here instead, counting only
    // the time spent extracting, and the dialog shown between two members.
    ExtractProgress progress(QString(), QStringLiteral("Cancel"), 0, int(records.size()), this);
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(std::numeric_limits<int>::max());
    progress.setAutoReset(false);
    progress.setValue(0);
    QElapsedTimer clock;
    clock.start();
    qint64 asking = 0;

    archive::MemberExtractor extractor(*FTable, FSourceFileName);
    enum class ForAll { Ask, Replace, Skip } forAll = ForAll::Ask;
    std::set<std::string> written;
    std::vector<Failed> failed;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (progress.wasCanceled()) break;
        const int index = records[i];
        const std::string name = FTable->name(index);
        progress.setLabelText(shown(name));
        if (!progress.isVisible() && clock.elapsed() - asking >= kProgressDelayMs) progress.forceShow();
        progress.setValue(int(i));

        const std::string fileName = archive::extractedFileName(name);
        const std::string destination = folder + fileName;
        if (written.count(fileName) || platform::entryExists(destination)) {
            bool replace = forAll == ForAll::Replace;
            if (forAll == ForAll::Ask) {
                QElapsedTimer question;
                question.start();
                // Over the progress dialog when that is showing.
                QWidget* parent = progress.isVisible() ? static_cast<QWidget*>(&progress) : this;
                const DialogSeam::Answer answer = seam().messageBox(
                    parent, QString::fromUtf8("%1 は既に存在します。\n置き換えますか？").arg(QString::fromStdString(destination)),
                    title, DialogSeam::Icon::Warning, DialogSeam::Buttons::YesNoAll);
                asking += question.elapsed();
                if (answer == DialogSeam::Answer::Cancel) break;
                if (answer == DialogSeam::Answer::YesToAll) forAll = ForAll::Replace;
                if (answer == DialogSeam::Answer::NoToAll) forAll = ForAll::Skip;
                replace = answer == DialogSeam::Answer::Yes || answer == DialogSeam::Answer::YesToAll;
            }
            if (!replace) continue;
        }
        if (archive::MaybeFailure failure = extractor.extract(index, destination)) failed.push_back({name, *failure});
        else written.insert(fileName);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    progress.setValue(int(records.size()));
    progress.close();

    if (!failed.empty()) errorBox(failureList(failed), title);
}
