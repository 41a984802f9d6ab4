#pragma once
// What morapack-tool tells its user: names as text, and messages on standard error.

#include <string>

#include "archive/failure.h"
#include "archive/save_recovery.h"
#include "editor/texts.h"

namespace tool {

// kOutputClosed: standard output's reader went away ("| head", "| more" quit early).
// The run ends there without a word, with the status a shell gives a program that
// SIGPIPE ended (128 + 13), which is how the Linux build ends then.
enum ExitStatus { kOk = 0, kFailed = 1, kBadUsage = 2, kOutputClosed = 141 };

// A member name (CP932 bytes) as text for messages and -v lines: decoded, bytes that
// are not CP932 as "\xNN", control characters (tab, line ends ...) as "\xNN" too, so
// one name stays one field of one line.
std::string displayName(const std::string& name);
// A member name as `list` shows it, and as MEMBER arguments and patterns name it: its
// displayName() with each backslash of the name doubled, so that a name holding the
// text "\x81" never reads like one holding the byte 0x81 (names without a backslash,
// every name the game and MoraPack write, read the same either way).
std::string listedName(const std::string& name);
// Text for a terminal or a log, where the text may hold what a user gave (a file name
// as a Linux shell hands it over, a list's line): UTF-8 where it is UTF-8; else a
// CP932 character where one stands (a name unzip left in CP932); else the byte as
// "\xNN"; control characters as "\xNN" too, so that nothing moves the cursor.
std::string printableText(const std::string& text);

// "morapack-tool: <message>" on standard error (a progress line there is cleared first).
void printError(const std::string& message);
// Flushes standard output; when what was written to it was lost (a full disk, a closed
// pipe), says so on standard error and returns false: the run then fails.
bool finishStandardOutput(const editor::Texts& texts);
// A line of -v: on standard output, or on standard error when standard output holds
// the members' bytes (extract -O). A progress line is cleared first.
void printVerbose(const std::string& line, bool toStandardError);

// The progress line on standard error (a terminal's), rewritten in place: `text`
// replaces what it showed. Messages clear it, and the next update draws it again.
void showProgressLine(const std::string& text);
// Clears the progress line, leaving the cursor at the start of the empty line.
void clearProgressLine();
// A core failure for scripts and terminals: what could not be done, the file concerned
// and the system's reason ("cannot open a.pp: Permission denied"). `subject` names the
// file when the failure itself carries none (the archive the command works on). The
// window's box texts are not used here: a script's log wants the path and the errno
// text, which the boxes leave out.
std::string failureText(const editor::Texts& texts, const archive::Failure& failure, const std::string& subject);
// What opening `table` did about a save of it that had stopped (Completed, Discarded),
// told once; "" when there was none.
std::string settledSaveText(const editor::Texts& texts, archive::Recovery settled, const std::string& table);

}  // namespace tool
