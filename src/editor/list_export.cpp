#include "editor/list_export.h"

#include <string>

#include "editor/document.h"
#include "editor/questions.h"
#include "editor/save_dialog.h"
#include "editor/settings.h"
#include "editor/texts.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace editor {
namespace {

// Writes the list; 0, or the error number of what failed (a full disk is said so).
int writeWholeFile(const std::string& path, const std::string& bytes) {
    platform::LockedFile file = platform::LockedFile::createOrTruncate(path);
    if (!file) return file.openError();
    if (!file.writeAll(bytes.data(), bytes.size())) return file.lastError() ? file.lastError() : -1;
    if (!file.close()) return file.lastError() ? file.lastError() : -1;
    return 0;
}

}  // namespace

void exportMemberList(Document& document, Settings& settings, Questions& questions, const Texts& texts) {
    if (!document.isOpen()) return;
    FileDialog dialog;
    dialog.title = texts(TextId::ListDialogTitle);
    dialog.filters = {{texts(TextId::ListFilter), {"*.tbl"}}};
    dialog.defaultSuffix = "tbl";
    // The list folder, proposing the table's own name (only the folder while untitled).
    dialog.initialPath = settings.listFolder + platform::fileNamePart(document.path());
    dialog.confirmOverwrite = true;
    dialog.confirmCreate = true;
    dialog.refuseReadOnly = true;
    const std::string path = chooseSaveFile(questions, texts, dialog);
    if (path.empty()) return;

    // A list written over an archive's table or pack would destroy that archive (and
    // the window would go on calling the open one unmodified): nothing is written.
    if (const archive::MaybeFailure refused = document.session().checkListTarget(path)) {
        showFailure(questions, texts, *refused);
        return;
    }
    settings.listFolder = platform::folderPart(path);

    if (const int error = writeWholeFile(path, document.session().listLines(document.path())))
        questions.show(Message{texts.withSystemCause(texts(TextId::ListWriteFailed), error),
                               texts.title(archive::Operation::SaveFile), Icon::Error, Buttons::Ok});
}

}  // namespace editor
