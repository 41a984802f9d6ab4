// Files and folders dropped on the main window: one table or pack file opens that
// archive pair; anything else is added to the open archive (or a new one) as one add
// operation.

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/ShownName.h"
#include "app/WaitCursor.h"
#include "app/commands/AddOperation.h"
#include "platform/locked_file.h"
#include "platform/paths.h"
#include "archive/pair_files.h"

namespace {

// The regular files directly in a folder, hidden ones included, in the order the
// file system lists them; sub-folders are not entered.
std::vector<std::string> filesIn(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    folder += '/';
    std::vector<std::string> files;
    for (const std::string& name : platform::listFolder(folder)) {
        std::string path = folder + name;
        if (platform::fileExists(path)) files.push_back(std::move(path));
    }
    return files;
}

}  // namespace

void MainWindow::dropFiles(const QStringList& dropped) {
    WaitCursor wait;
    // The add below lets events run; no other command (or second drop) may start
    // before this drop is done.
    BusyScope busy(*this);

    std::vector<std::string> paths;
    for (const QString& path : dropped)
        if (!path.isEmpty()) paths.push_back(path.toStdString());

    if (dropped.size() == 1 && paths.size() == 1 && platform::fileExists(paths.front())) {
        const std::string& path = paths.front();
        if (archive::isArchiveFile(path)) {
            // Either file of a pair opens the pair.
            const std::string table = archive::tableOfPair(path);
            if (!platform::fileExists(table)) return;
            if (!document_.close()) return;  // the user kept the current archive
            document_.open(table);
            return;
        }
    }

    if (dropped.size() == 1 && paths.size() == 1 && platform::folderExists(paths.front()))
        paths = filesIn(paths.front());

    if (!table_) {
        newArchive();
        // New can fail (no memory for the empty table): then there is nothing to add to.
        if (!table_) return;
    }

    AddOperation operation(*this);
    operation.addFiles(paths);
    operation.finish();
}
