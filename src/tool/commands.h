#pragma once
// The commands of morapack-tool. Each returns the exit status and has written its
// messages to standard error.

#include "archive/workspace.h"
#include "editor/texts.h"
#include "tool/options.h"

namespace tool {

struct Context {
    Options options;
    // What the run says, in the language of the run.
    editor::Texts texts{editor::Language::English};
    std::string tablePath;  // the table file (a .pp argument already mapped)
    // The run's program folder, claim and codec (settings file and --codes).
    archive::Workspace* workspace = nullptr;
    // Draw progress lines: standard error is a terminal and --quiet was not given.
    bool progress = false;
};

int runList(const Context& context);
int runExtract(const Context& context);
int runAdd(const Context& context);
int runCreate(const Context& context);
int runDelete(const Context& context);
int runRename(const Context& context);
int runVerify(const Context& context);

}  // namespace tool
