// The standard streams on Windows: the arguments from the command line as the system
// keeps it (UTF-16), split as Windows programs split it and handed on as UTF-8, output
// bytes written as they are (no "\n" turned into "\r\n", so the tool's output is the
// same bytes on both systems) and a console told that they are UTF-8, so Japanese names
// show right.

#include "platform/standard_io.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <memory>

#include "platform/stream_read.h"
#include "platform/win32/wide_text.h"
#include "platform/windows_command_line.h"

namespace platform {

std::vector<std::string> programArguments(int argc, char** argv) {
    // The line as the system keeps it, split as Windows programs split it, with the
    // one habit of cmd's users they miss ("C:\out dir\" keeps its backslash).
    const wchar_t* line = ::GetCommandLineW();
    std::vector<std::string> arguments;
    if (!line) {
        for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
        return arguments;
    }
    arguments = splitWindowsCommandLine(win32::fromWide(line, wcslen(line)));
    arguments.erase(arguments.begin());  // the program's name
    return arguments;
}

void prepareStandardStreams() {
    ::SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool standardErrorIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

namespace {

// errno for a failed write, but EPIPE for a pipe whose reader has gone: the C runtime
// knows no EPIPE for the errors Windows gives there and would say EINVAL.
int writeError(DWORD error) {
    if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) return EPIPE;
    return win32::errnoFromWindows(error);
}

}  // namespace

int writeStandardOutput(const char* bytes, std::size_t count) {
    // Straight to the handle, after what the C runtime's buffer holds, so the system's
    // own error is known: the runtime's write keeps only its errno.
    if (const int error = flushStandardOutput()) return error;
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    const bool console = ::GetConsoleMode(output, &mode) != 0;
    while (count > 0) {
        const DWORD piece = DWORD(std::min<std::size_t>(count, std::size_t(1) << 30));
        DWORD written = 0;
        if (!::WriteFile(output, bytes, piece, &written, nullptr)) return writeError(::GetLastError());
        // A console takes all it is given; Windows 7's counts UTF-8 text in characters.
        if (console) written = piece;
        if (written == 0) return EIO;
        bytes += written;
        count -= written;
    }
    return 0;
}

int flushStandardOutput() {
    errno = 0;
    ::SetLastError(ERROR_SUCCESS);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    const DWORD error = ::GetLastError();
    return error != ERROR_SUCCESS ? writeError(error) : errno != 0 ? errno : EIO;
}

int readWholeStream(const std::string& path, std::string& contents) {
    contents.clear();
    const std::optional<std::wstring> wide = win32::widePath(path);
    if (!wide) return ENOENT;
    const DWORD attributes = ::GetFileAttributesW(wide->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return EISDIR;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(::_wfopen(wide->c_str(), L"rb"), &std::fclose);
    if (!stream) return errno != 0 ? errno : EIO;
    errno = 0;
    return readToEnd(stream.get(), contents);
}

}  // namespace platform
