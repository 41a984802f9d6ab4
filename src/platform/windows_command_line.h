#pragma once
// How a Windows program splits its command line into arguments. Windows hands a
// program one line of text; each program splits it itself, and nearly all do it as
// Microsoft's C runtime and CommandLineToArgvW do:
//  - blanks (spaces, tabs) outside quotes separate arguments;
//  - a double quote starts or ends a quoted part, in which blanks belong to the
//    argument; inside a quoted part, two double quotes give one and end the part;
//  - backslashes are themselves, except before a double quote: 2n backslashes and a
//    quote give n backslashes and the quote's meaning, 2n+1 give n and a literal quote;
//  - the first word, the program's name, ends at a blank or at its closing quote, and
//    backslashes in it are themselves.
// One rule differs, for the folders users type: cmd and Windows PowerShell pass
// "C:\out dir\" on as typed, and the rules above would read its \" as a quote inside the
// argument, giving `C:\out dir"` and swallowing the arguments after it. A quoted part
// that ends in a backslash right before its closing quote, the quote followed by a blank
// or the end of the line, keeps that backslash and ends there. No Windows file name
// holds a double quote, so no path is lost to this rule.
//
// The rules are plain text work, the same on every system; the Windows build reads its
// arguments with them (platform::programArguments), and tests check them anywhere.

#include <string>
#include <vector>

namespace platform {

// The arguments of a whole command line (UTF-8), the program's name first.
std::vector<std::string> splitWindowsCommandLine(const std::string& commandLine);

}  // namespace platform
