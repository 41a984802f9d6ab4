#include "editor/adding.h"

#include "editor/document.h"
#include "editor/progress.h"
#include "editor/questions.h"
#include "editor/settings.h"
#include "editor/texts.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace editor {
namespace {

// An add shows its progress (with Cancel) once it has run this long.
constexpr int kAddProgressDelayMs = 1000;
// The shortest time between two runs of the window's events during an add.
constexpr std::chrono::milliseconds kEventInterval{10};

}  // namespace

ReplacePolicy::ReplacePolicy(Settings& settings, Questions& questions, bool& askAgain)
    : settings_(settings), questions_(questions), askAgain_(askAgain), replaceAnswer_(settings.replaceOnAdd) {}

bool ReplacePolicy::shouldReplace(const std::string& uncutName, Progress* progress) {
    if (!settings_.confirmOnAdd || answerForAll_ || !questions_.interactive()) return replaceAnswer_;
    ReplaceAnswer answer;
    {
        const ProgressPause waiting(progress);
        answer = questions_.askReplace(ReplaceQuestion{uncutName, askAgain_});
    }
    askAgain_ = answer.askAgain;
    settings_.askTop = answer.place.top;
    settings_.askLeft = answer.place.left;
    if (answer.choice == ReplaceChoice::ReplaceAll || answer.choice == ReplaceChoice::SkipAll) {
        // An answer for this and all following files; with the check box ticked it
        // becomes the policy of later operations too.
        const bool replace = answer.choice == ReplaceChoice::ReplaceAll;
        settings_.confirmOnAdd = askAgain_;
        if (!settings_.confirmOnAdd) settings_.replaceOnAdd = replace;
        answerForAll_ = true;
        replaceAnswer_ = replace;
        return replace;
    }
    return answer.choice == ReplaceChoice::Replace;
}

AddOperation::AddOperation(Document& document, ReplacePolicy policy, Questions& questions, ProgressDisplay& display,
                           const Texts& texts, Options options)
    : document_(document),
      policy_(std::move(policy)),
      questions_(questions),
      display_(display),
      texts_(texts),
      options_(options) {}

AddOperation::~AddOperation() {
    if (!finished_) document_.finishAdding(false);
}

namespace {

void gather(archive::AddReport& into, const archive::AddReport& run) {
    into.handled += run.handled;
    for (const std::string& name : run.added.names()) into.added.add(name);
    into.notAdded.insert(into.notAdded.end(), run.notAdded.begin(), run.notAdded.end());
    into.stopped = into.stopped || run.stopped;
    if (!run.failedPath.empty()) into.failedPath = run.failedPath;
}

}  // namespace

bool AddOperation::addFiles(const std::vector<std::string>& paths, archive::AddReport* run) {
    archive::AddReport& report = run ? *run : report_;
    // Nobody can press Cancel without a display, so no progress is shown there.
    // It counts the files' bytes and one for each file.
    std::unique_ptr<Progress> progress;
    std::vector<std::uint64_t> sizes;
    if (options_.progress && questions_.interactive()) {
        std::uint64_t total = 0;
        sizes.reserve(paths.size());
        for (const std::string& path : paths) {
            sizes.push_back(platform::fileSize(path));
            total += sizes.back() + 1;
        }
        progress = display_.startProgress(texts_.title(archive::Operation::AddFile), total, kAddProgressDelayMs);
    }
    // The units of the files before the current one.
    std::uint64_t before = 0;
    std::size_t current = 0;
    archive::AddEvents events;
    events.mayReplace = [this, &progress](const std::string& uncut) {
        return policy_.shouldReplace(uncut, progress.get());
    };
    // Cancel stops the walk as a failure does: the files staged so far stay.
    events.beforeEach = [&](std::size_t index, const std::string& path) {
        if (!progress) return true;
        for (; current < index && current < sizes.size(); ++current) before += sizes[current] + 1;
        return progress->step(before, platform::fileNamePart(path));
    };
    // Within one large file as well: Cancel there leaves the archive as it was before it.
    events.whileCopying = [&](std::uint64_t copied, std::uint64_t) {
        if (progress) return progress->step(before + copied);
        display_.letEventsRun();
        return true;
    };
    events.afterEach = [this] {
        const auto now = std::chrono::steady_clock::now();
        if (options_.throttleEvents && eventsRan_ && now - lastEvents_ < kEventInterval) return;
        eventsRan_ = true;
        lastEvents_ = now;
        display_.letEventsRun();
    };
    const archive::MaybeFailure failure = document_.addFiles(paths, events, report);
    if (run) gather(report_, *run);
    if (failure) {
        showFailure(questions_, texts_, *failure);
        // A file that could not be copied: the staged file it was going into is gone.
        if (failure->operation == archive::Operation::SaveFile)
            questions_.show(Message{texts_.failureText({archive::ErrorCode::StagedCreate, archive::Operation::AddFile}),
                                    texts_.title(archive::Operation::AddFile), Icon::Error, Buttons::Ok});
        return false;
    }
    return !report.stopped;
}

std::vector<std::string> AddOperation::finish(bool countsAsEdit) {
    finished_ = true;
    document_.finishAdding(countsAsEdit && report_.handled > 0);
    return report_.added.names();
}

}  // namespace editor
