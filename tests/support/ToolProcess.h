#pragma once
// Runs the built morapack-tool as its own process, as a script would, and collects
// its exit status and both outputs; its standard input can be given, and its standard
// error can be a terminal (a pseudo-terminal the test holds), as a user's is.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/TempFolder.h"

extern char** environ;

namespace testsupport {

struct ToolResult {
    int status = -1;  // the exit status; -1 when the process did not exit normally
    int signal = 0;   // the signal that ended the process, when one did
    std::string out;
    std::string err;
};

// The standard streams of a run beyond what runTool gives.
struct ToolStreams {
    std::string input;             // standard input, read from a file holding these bytes
    bool errorOnTerminal = false;  // standard error is a pseudo-terminal
    // Standard output is a pipe whose reader takes this many bytes and then closes it,
    // as "| head -c N" does (0: standard output is a file, read when the run is over).
    std::size_t outputClosedAfter = 0;
    // SIGPIPE is ignored in the program, as some launchers leave it.
    bool pipeSignalIgnored = false;
    // Standard output is this file instead ("/dev/full": every write fails).
    std::string outputTo{};
};

// A pseudo-terminal in raw mode (no "\n" turned into "\r\n"), so what is read from it
// is byte for byte what the program wrote to it.
class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        const char* name = ::ptsname(master_);
        if (!name) return;
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios mode{};
        if (slave_ < 0 || ::tcgetattr(slave_, &mode) != 0) return;
        ::cfmakeraw(&mode);
        if (::tcsetattr(slave_, TCSANOW, &mode) != 0) return;
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        ready_ = true;
    }
    ~PseudoTerminal() {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ready() const { return ready_; }
    // The terminal's side the program writes to.
    int slave() const { return slave_; }
    // Appends what is waiting to be read, waiting up to `milliseconds` for the first byte.
    void drain(std::string& into, int milliseconds) {
        pollfd ready{master_, POLLIN, 0};
        while (::poll(&ready, 1, milliseconds) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            into.append(buffer, std::size_t(n));
            milliseconds = 0;
        }
    }

private:
    int master_ = -1;
    int slave_ = -1;
    bool ready_ = false;
};

// The program the tests run: the build's morapack-tool, or another build of it named
// by MORAPACK_TOOL_PROGRAM, started through MORAPACK_TOOL_LAUNCHER when that is set
// (the Windows .exe through wine64). The same tests then check both builds.
inline std::vector<std::string> toolCommand() {
    const char* program = std::getenv("MORAPACK_TOOL_PROGRAM");
    const char* launcher = std::getenv("MORAPACK_TOOL_LAUNCHER");
    std::vector<std::string> command;
    if (launcher && *launcher) command.emplace_back(launcher);
    command.emplace_back(program && *program ? program : MORAPACK_TOOL_PATH);
    return command;
}

// The program runs as Windows' .exe under a launcher.
inline bool toolUnderLauncher() {
    const char* launcher = std::getenv("MORAPACK_TOOL_LAUNCHER");
    return launcher && *launcher;
}

inline std::string captureFile() {
    std::string pattern = "/tmp/morapack-tool-output-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) ::close(fd);
    return pattern;
}

// The Linux build's morapack-tool, also where the tests run another build.
inline std::vector<std::string> linuxToolCommand() { return {MORAPACK_TOOL_PATH}; }

// Runs `command` (a program and its first arguments) with `arguments` in `workFolder`.
// `environment` adds or replaces variables; a value "" removes the variable. Standard
// input is the test's own.
inline ToolResult runCommand(const std::vector<std::string>& command, const std::vector<std::string>& arguments,
                             const std::string& workFolder, const std::map<std::string, std::string>& environment,
                             const ToolStreams* streams = nullptr) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        if (!environment.count(key)) env.push_back(entry);
    }
    for (const auto& [key, value] : environment)
        if (!value.empty()) env.push_back(key + "=" + value);

    std::vector<std::string> argv = command;
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    if (streams && streams->pipeSignalIgnored)
        argv.insert(argv.begin(), {"/bin/sh", "-c", "trap '' PIPE; exec \"$0\" \"$@\""});
    std::vector<char*> argp, envp;
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // The outputs are caught outside the working folder, whose entries tests look at.
    const std::string outPath = captureFile();
    const std::string errPath = captureFile();
    const std::string inPath = streams ? captureFile() : std::string();
    if (streams) writeFile(inPath, streams->input);
    ToolResult result;
    PseudoTerminal terminal;
    const bool onTerminal = streams && streams->errorOnTerminal;
    if (onTerminal && !terminal.ready()) {
        result.err = "(no pseudo-terminal could be opened)";
        return result;
    }
    const std::size_t closedAfter = streams ? streams->outputClosedAfter : 0;
    int outputPipe[2] = {-1, -1};
    if (closedAfter > 0 && ::pipe2(outputPipe, O_CLOEXEC) != 0) {
        result.err = "(no pipe could be made)";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (streams) posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    const std::string outputTo = streams && !streams->outputTo.empty() ? streams->outputTo : outPath;
    if (closedAfter > 0) posix_spawn_file_actions_adddup2(&actions, outputPipe[1], 1);
    else posix_spawn_file_actions_addopen(&actions, 1, outputTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (onTerminal) posix_spawn_file_actions_adddup2(&actions, terminal.slave(), 2);
    else posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (closedAfter > 0) {
        // Read what the reader takes, then close its end while the program still writes.
        ::close(outputPipe[1]);
        while (spawned == 0 && result.out.size() < closedAfter) {
            char buffer[4096];
            const ssize_t n = ::read(outputPipe[0], buffer, std::min(sizeof buffer, closedAfter - result.out.size()));
            if (n <= 0) break;
            result.out.append(buffer, std::size_t(n));
        }
        ::close(outputPipe[0]);
    }
    if (spawned == 0) {
        // The terminal is read while the program runs (it would stop on a full
        // terminal), and once more after it ended: this side holds the terminal open
        // too, so nothing the program wrote is lost with its end.
        std::string onScreen;
        pid_t ended = 0;
        while (onTerminal && (ended = ::waitpid(pid, &status, WNOHANG)) == 0) terminal.drain(onScreen, 20);
        if (onTerminal) terminal.drain(onScreen, 0);
        if (ended == 0) ended = ::waitpid(pid, &status, 0);
        if (ended == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
        if (ended == pid && WIFSIGNALED(status)) result.signal = WTERMSIG(status);
        // A Windows process ended at once by the fault seam's kill exits with 137, the
        // status a shell gives a process killed by SIGKILL: killed, as on Linux.
        if (toolUnderLauncher() && result.status == 137) result.status = -1;
        if (closedAfter == 0) result.out = readFile(outPath);
        result.err = onTerminal ? onScreen : readFile(errPath);
    }
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    if (streams) ::unlink(inPath.c_str());
    return result;
}

// Runs the tool the tests check (toolCommand) with `arguments` in `workFolder`.
inline ToolResult runTool(const std::vector<std::string>& arguments, const std::string& workFolder,
                          const std::map<std::string, std::string>& environment,
                          const ToolStreams* streams = nullptr) {
    return runCommand(toolCommand(), arguments, workFolder, environment, streams);
}

}  // namespace testsupport
