#pragma once
// What a command-line program needs of its standard streams: whether standard error
// is a terminal (a progress line is drawn only there), and text read whole from
// standard input or from a named file that may be a pipe (a list of names given as
// "-T list.txt", "-T -" or "-T <(find ...)").
//
// These reads go through the C library's streams, not the locked-file layer: such a
// file is read once from start to end, never locked, and may be a pipe or a terminal,
// which the locked-file layer refuses.

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// The program's arguments (without the program's own name) as UTF-8. POSIX: argv as
// given. Windows: the process's command line as the system keeps it (UTF-16, so names
// in any script reach the program unchanged), split as Windows programs split it
// (platform/windows_command_line.h: a quoted folder keeps its closing backslash).
std::vector<std::string> programArguments(int argc, char** argv);
// Readies the standard streams for UTF-8 bytes written as they are: nothing to do on
// POSIX; on Windows binary streams and a console set to UTF-8.
void prepareStandardStreams();

// Standard error is a terminal (isatty).
bool standardErrorIsTerminal();

// Writes bytes to standard output, after what was written to it before. Returns 0, or
// the errno of the failed write. A reader that has gone (the pipe into "| more" or "| head" closed)
// gives EPIPE on every system: on POSIX when SIGPIPE is ignored (else that signal ends
// the program first), on Windows for the pipe errors that the C runtime reports as
// EINVAL (ERROR_NO_DATA, ERROR_BROKEN_PIPE, and ERROR_PIPE_NOT_CONNECTED under Wine).
int writeStandardOutput(const char* bytes, std::size_t count);
// Writes out what standard output's buffer holds; returns as writeStandardOutput does.
int flushStandardOutput();

// Reads standard input to its end into `contents`. Returns 0, or the errno of the
// failed read.
int readStandardInput(std::string& contents);

// Reads the file at `path` to its end into `contents`, whatever kind of file it is (a
// pipe is read until its writer closes it). Returns 0, or the errno of the failed open
// or read (EISDIR for a folder).
int readWholeStream(const std::string& path, std::string& contents);

}  // namespace platform
