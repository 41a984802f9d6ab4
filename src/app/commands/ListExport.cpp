// The list export: a text file for the WendoEdit list tool, one line per member in
// table order with the place the member takes in a pack written by Save.

#include <string>

#include "app/DialogSeam.h"
#include "app/MainWindow.h"
#include "platform/cp932.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace {

bool writeWholeFile(const std::string& path, const std::string& bytes) {
    platform::LockedFile file = platform::LockedFile::createOrTruncate(path);
    if (!file) return false;
    const bool written = file.writeAll(bytes.data(), bytes.size());
    return file.close() && written;
}

}  // namespace

void MainWindow::exportList() {
    if (!table_) return;
    const std::string tableName = platform::fileNamePart(tableFilePath());

    DialogSeam::FileDialog dialog;
    dialog.title = QString::fromUtf8("WendoEdit用List Save file  ");
    dialog.filter = "tbl list (*.tbl)";
    dialog.defaultSuffix = "tbl";
    // The list folder, proposing the table's own name (only the folder while untitled).
    dialog.initialPath = QString::fromStdString(settings_.listFolder + tableName);
    dialog.confirmOverwrite = true;
    dialog.confirmCreate = true;
    dialog.refuseReadOnly = true;
    const QString chosen = seam().saveFile(this, dialog);
    if (chosen.isEmpty()) return;

    const std::string path = chosen.toStdString();
    // A list written over an archive's table or pack would destroy that archive (and
    // the window would go on calling the open one unmodified): nothing is written.
    if (const archive::MaybeFailure refused = document_.session().checkListTarget(path)) {
        showFailure(*refused);
        return;
    }
    settings_.listFolder = platform::folderPart(path);

    if (!writeWholeFile(path, document_.session().listLines(tableFilePath())))
        errorBox(QString::fromUtf8("リストファイルに書き込めません。"), QString::fromUtf8("ファイルの保存 - MoraPack"));
}
