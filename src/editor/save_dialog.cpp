#include "editor/save_dialog.h"

#include <vector>

#include "editor/texts.h"
#include "platform/file_status.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace editor {

std::string chooseSaveFile(Questions& questions, const Texts& texts, const FileDialog& dialog) {
    FileDialog showing = dialog;
    const auto ask = [&](const std::string& text, Buttons buttons) {
        return questions.show(Message{text, dialog.title, Icon::Warning, buttons});
    };
    // True when `file` cannot be written, which a box has said: a read-only file, a
    // folder that takes no new file, or an entry no file can replace (a folder, a
    // device, another user's file in a shared folder).
    const auto refused = [&](const std::string& file, bool mayBeMissing) {
        if (!dialog.refuseReadOnly) return false;
        const bool exists = platform::entryExists(file);
        if (!mayBeMissing && !exists) return false;
        const platform::WriteProtection protection = platform::writeProtectionOf(file);
        if (protection != platform::WriteProtection::None) {
            ask(texts(protection == platform::WriteProtection::File ? TextId::ReadOnlyFile : TextId::WriteProtectedFolder,
                      file),
                Buttons::Ok);
            return true;
        }
        if (!exists) return false;
        const platform::ReplaceCheck check = platform::checkReplaceable(file);
        if (check.verdict == platform::Replaceable::ReadOnly) {
            ask(texts(TextId::ReadOnlyFile, file), Buttons::Ok);
            return true;
        }
        if (check.verdict == platform::Replaceable::Refused) {
            const archive::Failure failure = archive::withCause(
                archive::Failure{archive::ErrorCode::TargetNotReplaceable, archive::Operation::SaveFile}, file,
                check.error);
            ask(texts.failureMessage(failure).text, Buttons::Ok);
            return true;
        }
        return false;
    };
    // False sends the user back to the dialog.
    const auto mayReplace = [&](const std::string& file, bool askToCreate) {
        const bool exists = platform::entryExists(file);
        if (!askToCreate && !exists) return true;
        if (exists && dialog.confirmOverwrite && ask(texts(TextId::ReplaceExistingFile, file), Buttons::YesNo) != Answer::Yes)
            return false;
        if (!exists && dialog.confirmCreate && ask(texts(TextId::CreateMissingFile, file), Buttons::YesNo) != Answer::Yes)
            return false;
        return true;
    };
    for (;;) {
        const std::string chosen = questions.showSaveDialog(showing);
        if (chosen.empty()) return chosen;
        // Back in the dialog, the user is where they were, with the name they typed.
        showing.initialPath = chosen;
        const std::vector<std::string> files =
            dialog.replacedFiles ? dialog.replacedFiles(chosen) : std::vector<std::string>{chosen};
        // Every file is checked before anything is asked: no question about one file
        // when another of them cannot be written anyway.
        bool accepted = true;
        for (std::size_t i = 0; i < files.size() && accepted; ++i) accepted = !refused(files[i], i == 0);
        for (std::size_t i = 0; i < files.size() && accepted; ++i) accepted = mayReplace(files[i], i == 0);
        if (accepted) return chosen;
    }
}

}  // namespace editor
