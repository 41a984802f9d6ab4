// morapack-tool: the archive commands without a window, for scripts and terminals.
// It works on the archives with the same core as the window, reads the same settings
// file, stages added files in the same staging folder and saves the same way.

#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "archive/failure.h"
#include "archive/pair_files.h"
#include "archive/workspace.h"
#include "editor/language.h"
#include "editor/settings.h"
#include "editor/texts.h"
#include "platform/file_status.h"
#include "platform/paths.h"
#include "platform/program_folder.h"
#include "platform/standard_io.h"
#include "platform/user_language.h"
#include "tool/commands.h"
#include "tool/file_arguments.h"
#include "tool/members.h"
#include "tool/name_lists.h"
#include "tool/options.h"
#include "tool/report.h"
#include "version.h"

namespace {

// The language of the run: --lang, else the settings file's, else the system's, and
// English when the system names none (a script's run).
editor::Language runLanguage(const tool::Options& options, const platform::ProgramFolders& folders) {
    const std::optional<editor::Language> chosen =
        options.language ? options.language
                         : editor::languageSetting(archive::settingsFileToRead(folders, platform::kSettingsFileName));
    return editor::languageToShow(chosen, platform::userInterfaceLanguages(), editor::kToolLanguageUnnamed);
}

int runCommand(const tool::ParseResult& parsed, const platform::ProgramFolders& folders, const editor::Texts& texts) {
    if (parsed.options.help) {
        std::fputs(texts(editor::TextId::ToolUsage).c_str(), stdout);
        return tool::finishStandardOutput(texts) ? tool::kOk : tool::kFailed;
    }
    if (parsed.options.version) {
        std::fputs(texts(editor::TextId::ToolVersion, morapack::kVersion).c_str(), stdout);
        return tool::finishStandardOutput(texts) ? tool::kOk : tool::kFailed;
    }
    if (parsed.error) {
        tool::printError(texts.format(parsed.error->id, parsed.error->arguments));
        std::fputs(texts(editor::TextId::ToolTryHelp).c_str(), stderr);
        return tool::kBadUsage;
    }

    tool::Context context;
    context.options = parsed.options;
    context.texts = texts;
    const std::string& command = context.options.command;
    // The files of add and create as the user meant them (wildcards on Windows); the
    // lines of -T lists are names as they are.
    if ((command == "add" || command == "create") && !tool::expandFileArguments(texts, context.options.args))
        return tool::kFailed;
    if (!tool::readNameLists(texts, context.options)) return tool::kFailed;
    context.progress = !context.options.quiet && platform::standardErrorIsTerminal();
    context.tablePath = archive::tableOfPair(parsed.options.table);
    archive::Workspace workspace(folders, platform::kSettingsFileName, parsed.options.codes);
    context.workspace = &workspace;

    if (command == "list") return tool::runList(context);
    if (command == "extract") return tool::runExtract(context);
    if (command == "add") return tool::runAdd(context);
    if (command == "create") return tool::runCreate(context);
    if (command == "delete") return tool::runDelete(context);
    if (command == "rename") return tool::runRename(context);
    return tool::runVerify(context);
}

int run(const std::vector<std::string>& arguments) {
    const tool::ParseResult parsed = tool::parseCommandLine(arguments);
    // The window's program folder and settings file: both programs share one of each.
    const platform::ProgramFolders folders =
        platform::programFolders(platform::folderPart(platform::runningProgramPath()));
    const editor::Texts texts(runLanguage(parsed.options, folders));
    try {
        return runCommand(parsed, folders, texts);
    } catch (const std::bad_alloc&) {
        tool::printError(texts(editor::TextId::ToolOutOfMemory));
    }
    return tool::kFailed;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        platform::prepareStandardStreams();
        return run(platform::programArguments(argc, argv));
    } catch (const std::bad_alloc&) {
        // Before the run's language is known.
        tool::printError(editor::Texts(editor::kToolLanguageUnnamed)(editor::TextId::ToolOutOfMemory));
    } catch (const std::exception& error) {
        tool::printError(error.what());
    }
    return tool::kFailed;
}
