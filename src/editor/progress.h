#pragma once
// How a long command (add, save, extract, a drag's preparation) shows that it works:
// a progress display with Cancel that a window puts up once the command has worked
// for a while (so quick commands never flash a window), the window's events let run
// in between (it repaints, but takes no click, key or drop that could start another
// command), and the hourglass. The editor decides when and for how long; the window
// draws.
//
// A progress counts what the command moves: bytes, for the commands that copy (a save
// counts the new pack's bytes, an add and an extraction the bytes of their files and
// one more for each file, so that empty ones count too). Steps come between pieces of
// a copy as well, so the display moves, the window repaints and Cancel works within
// one large member.

#include <cstdint>
#include <memory>
#include <string>

namespace editor {

// One command's progress, from startProgress until the object is destroyed (which
// takes the display down).
class Progress {
public:
    virtual ~Progress() = default;
    // `done` of the progress's total are finished (it may come again with the same
    // number): shows the display once its delay has passed in working time, updates
    // it now and then, and lets pending events run, of the user's input only the
    // display's (its Cancel, Escape). False once Cancel was pressed.
    virtual bool step(std::uint64_t done) = 0;
    // The same, with a new line under the bar (the file or member being worked on).
    virtual bool step(std::uint64_t done, const std::string& label) = 0;
    // The command waits for the user (a question is on show): the delay's clock stands
    // still until resume(), so the display never comes up over a question. Calls nest.
    virtual void pause() = 0;
    virtual void resume() = 0;
};

// A pause for the life of the object; `progress` may be null.
class ProgressPause {
public:
    explicit ProgressPause(Progress* progress) : progress_(progress) {
        if (progress_) progress_->pause();
    }
    ~ProgressPause() {
        if (progress_) progress_->resume();
    }
    ProgressPause(const ProgressPause&) = delete;
    ProgressPause& operator=(const ProgressPause&) = delete;

private:
    Progress* progress_;
};

class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    // A progress toward `total` (bytes and files, see above) titled `title`, shown once
    // the command has worked `delayMs` (working time: pauses do not count). Questions
    // asked meanwhile go over it once it shows.
    virtual std::unique_ptr<Progress> startProgress(const std::string& title, std::uint64_t total, int delayMs) = 0;
    // Lets pending events run once (the window repaints; no user input is taken).
    virtual void letEventsRun() = 0;
    // The hourglass on (true) and off again; calls nest.
    virtual void setWaiting(bool waiting) = 0;
};

// The hourglass for the life of the object, also when an exception passes.
class WaitingScope {
public:
    explicit WaitingScope(ProgressDisplay& display) : display_(display) { display_.setWaiting(true); }
    ~WaitingScope() { display_.setWaiting(false); }
    WaitingScope(const WaitingScope&) = delete;
    WaitingScope& operator=(const WaitingScope&) = delete;

private:
    ProgressDisplay& display_;
};

}  // namespace editor
