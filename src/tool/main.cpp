// morapack-tool: the archive commands without a window, for scripts and terminals.
// It works on the archives with the same core as the window, reads the same settings
// file, stages added files in the same staging folder and saves the same way.

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "archive/failure.h"
#include "archive/pair_files.h"
#include "archive/workspace.h"
#include "platform/file_status.h"
#include "platform/paths.h"
#include "platform/program_folder.h"
#include "platform/standard_io.h"
#include "tool/commands.h"
#include "tool/file_arguments.h"
#include "tool/members.h"
#include "tool/name_lists.h"
#include "tool/options.h"
#include "tool/report.h"
#include "version.h"

namespace {

int run(const std::vector<std::string>& arguments) {
    const tool::ParseResult parsed = tool::parseCommandLine(arguments);
    if (parsed.options.help) {
        std::fputs(tool::kUsage, stdout);
        return tool::finishStandardOutput() ? tool::kOk : tool::kFailed;
    }
    if (parsed.options.version) {
        std::printf("morapack-tool %s\n", morapack::kVersion);
        return tool::finishStandardOutput() ? tool::kOk : tool::kFailed;
    }
    if (!parsed.error.empty()) {
        tool::printError(parsed.error);
        std::fputs("Try 'morapack-tool --help'.\n", stderr);
        return tool::kBadUsage;
    }

    tool::Context context;
    context.options = parsed.options;
    const std::string& command = context.options.command;
    // The files of add and create as the user meant them (wildcards on Windows); the
    // lines of -T lists are names as they are.
    if ((command == "add" || command == "create") && !tool::expandFileArguments(context.options.args))
        return tool::kFailed;
    if (!tool::readNameLists(context.options)) return tool::kFailed;
    context.progress = !context.options.quiet && platform::standardErrorIsTerminal();
    context.tablePath = archive::tableOfPair(parsed.options.table);
    // The window's program folder and settings file: both programs share one of each.
    archive::Workspace workspace(platform::programFolders(platform::folderPart(platform::runningProgramPath())),
                                 platform::kSettingsFileName, parsed.options.codes);
    context.workspace = &workspace;

    if (command == "list") return tool::runList(context);
    if (command == "extract") return tool::runExtract(context);
    if (command == "add") return tool::runAdd(context);
    if (command == "create") return tool::runCreate(context);
    if (command == "delete") return tool::runDelete(context);
    if (command == "rename") return tool::runRename(context);
    return tool::runVerify(context);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        platform::prepareStandardStreams();
        return run(platform::programArguments(argc, argv));
    } catch (const std::bad_alloc&) {
        tool::printError("out of memory");
    } catch (const std::exception& error) {
        tool::printError(error.what());
    }
    return tool::kFailed;
}
