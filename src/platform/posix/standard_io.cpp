#include "platform/standard_io.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace platform {
namespace {

int readToEnd(std::FILE* stream, std::string& contents) {
    contents.clear();
    char buffer[65536];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, stream);
        contents.append(buffer, n);
        if (n < sizeof buffer) break;
    }
    if (std::ferror(stream)) {
        const int error = errno != 0 ? errno : EIO;
        contents.clear();
        return error;
    }
    return 0;
}

}  // namespace

std::vector<std::string> programArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void prepareStandardStreams() {}

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

int readStandardInput(std::string& contents) {
    errno = 0;
    return readToEnd(stdin, contents);
}

int readWholeStream(const std::string& path, std::string& contents) {
    contents.clear();
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(path.c_str(), "rbe"), &std::fclose);
    if (!stream) return errno != 0 ? errno : EIO;
    errno = 0;
    return readToEnd(stream.get(), contents);
}

}  // namespace platform
