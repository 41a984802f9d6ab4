#pragma once
// What a command-line program needs of its standard streams: whether standard error
// is a terminal (a progress line is drawn only there), and text read whole from
// standard input or from a named file that may be a pipe (a list of names given as
// "-T list.txt", "-T -" or "-T <(find ...)").
//
// These reads go through the C library's streams, not the locked-file layer: such a
// file is read once from start to end, never locked, and may be a pipe or a terminal,
// which the locked-file layer refuses.

#include <string>
#include <vector>

namespace platform {

// The program's arguments (without the program's own name) as UTF-8. POSIX: argv as
// given. Windows: the wide-character arguments the system keeps for the process (what
// wmain receives), so names in any script reach the program unchanged.
std::vector<std::string> programArguments(int argc, char** argv);
// Readies the standard streams for UTF-8 bytes written as they are: nothing to do on
// POSIX; on Windows binary streams and a console set to UTF-8.
void prepareStandardStreams();

// Standard error is a terminal (isatty).
bool standardErrorIsTerminal();

// Reads standard input to its end into `contents`. Returns 0, or the errno of the
// failed read.
int readStandardInput(std::string& contents);

// Reads the file at `path` to its end into `contents`, whatever kind of file it is (a
// pipe is read until its writer closes it). Returns 0, or the errno of the failed open
// or read (EISDIR for a folder).
int readWholeStream(const std::string& path, std::string& contents);

}  // namespace platform
