// Files and folders dropped on the main window: one table or pack file opens that
// archive pair; anything else is added to the open archive (or a new one) as one add
// operation.

#include <QString>
#include <QStringList>

#include <dirent.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/WaitCursor.h"
#include "app/commands/AddOperation.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace {

// The regular files directly in a folder, hidden ones included, in the order the
// file system lists them; sub-folders are not entered. The entry's type from the
// listing saves a look-up per file; links and unknown types are looked up.
std::vector<std::string> filesIn(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    folder += '/';
    std::vector<std::string> files;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir) return files;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        std::string path = folder + entry->d_name;
        if (entry->d_type == DT_REG || (entry->d_type != DT_DIR && platform::fileExists(path)))
            files.push_back(std::move(path));
    }
    return files;
}

}  // namespace

void TMainForm::DropFiles(const QStringList& dropped) {
    TWaitCursor wait;
    // The add below lets events run; no other command (or second drop) may start
    // before this drop is done.
    BusyScope busy(*this);

    std::vector<std::string> paths;
    for (const QString& path : dropped)
        if (!path.isEmpty()) paths.push_back(path.toStdString());

    if (dropped.size() == 1 && paths.size() == 1 && platform::fileExists(paths.front())) {
        const std::string& path = paths.front();
        const std::string extension = platform::asciiLower(platform::extensionOf(path));
        if (extension == ".tbl" || extension == ".pp") {
            // Either file of a pair opens the pair. A pack's table may differ from it
            // in letter case only (archives copied from a Windows install).
            const std::string table = extension == ".tbl"
                                          ? path
                                          : platform::resolveCaseInsensitive(platform::changeExtension(path, ".tbl"));
            if (!platform::fileExists(table)) return;
            Close1Click();
            if (FTable) return;  // the user kept the current archive
            if (!LoadTable(table)) return;
            UpdateCommandState(CommandEvent::ArchiveOpened);
            SetMainCaption(QString::fromStdString(platform::fileNamePart(table)) + QString::fromUtf8(kCaptionSuffix));
            return;
        }
    }

    if (dropped.size() == 1 && paths.size() == 1 && platform::folderExists(paths.front()))
        paths = filesIn(paths.front());

    if (!FTable) {
        New1Click();
        // New can fail (no memory for the empty table): then there is nothing to add to.
        if (!FTable) return;
    }

    AddOperation operation(*this);
    operation.addFiles(paths);
    operation.finish();
}
