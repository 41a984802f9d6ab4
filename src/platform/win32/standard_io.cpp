// The standard streams on Windows: the arguments as the system keeps them (UTF-16,
// the same list a wmain receives) handed on as UTF-8, output bytes written as they
// are (no "\n" turned into "\r\n", so the tool's output is the same bytes on both
// systems) and a console told that they are UTF-8, so Japanese names show right.

#include "platform/standard_io.h"

#include <windows.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <memory>

#include "platform/stream_read.h"
#include "platform/win32/wide_text.h"

namespace platform {

std::vector<std::string> programArguments(int argc, char** argv) {
    int count = 0;
    const std::unique_ptr<LPWSTR, HLOCAL (*)(HLOCAL)> wide(::CommandLineToArgvW(::GetCommandLineW(), &count),
                                                            &::LocalFree);
    std::vector<std::string> arguments;
    if (!wide) {
        for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
        return arguments;
    }
    for (int i = 1; i < count; ++i) arguments.push_back(win32::fromWide(wide.get()[i], wcslen(wide.get()[i])));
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
