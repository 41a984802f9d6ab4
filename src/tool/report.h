#pragma once
// What morapack-tool tells its user: names as text, and messages on standard error.

#include <string>

#include "archive/failure.h"

namespace tool {

// kOutputClosed: standard output's reader went away ("| head", "| more" quit early).
// The run ends there without a word, with the status a shell gives a program that
// SIGPIPE ended (128 + 13), which is how the Linux build ends then.
enum ExitStatus { kOk = 0, kFailed = 1, kBadUsage = 2, kOutputClosed = 141 };

// A member name (CP932 bytes) as text: decoded, bytes that are not CP932 as "\xNN",
// control characters (tab, line ends ...) as "\xNN" too, so one name stays one field
// of one line.
std::string displayName(const std::string& name);

// "morapack-tool: <message>" on standard error (a progress line there is cleared first).
void printError(const std::string& message);
// A line of -v: on standard output, or on standard error when standard output holds
// the members' bytes (extract -O). A progress line is cleared first.
void printVerbose(const std::string& line, bool toStandardError);

// The progress line on standard error (a terminal's), rewritten in place: `text`
// replaces what it showed. Messages clear it, and the next update draws it again.
void showProgressLine(const std::string& text);
// Clears the progress line, leaving the cursor at the start of the empty line.
void clearProgressLine();
// A core failure in English for scripts and terminals: what could not be done, the
// file concerned and the system's reason ("cannot open a.pp: Permission denied").
// `subject` names the file when the failure itself carries none (the archive the
// command works on). The window's Japanese box texts are not used here: a script's
// log wants the path and the errno text, which the boxes leave out.
std::string failureText(const archive::Failure& failure, const std::string& subject);

}  // namespace tool
