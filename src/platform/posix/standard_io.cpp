/*
 * Reports C stream failures as errno values, falling back to EIO so that a failure never comes
 * back as 0.
 */
#include "platform/standard_io.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include <unistd.h>

#include "platform/stream_read.h"

namespace platform {

std::vector<std::string> programArguments(int argc, char** argv) {
    // With argc 0 there is no program name to skip, so the range stays empty.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void prepareStandardStreams() {}

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

int writeStandardOutput(const char* bytes, std::size_t count) {
    errno = 0;
    if (std::fwrite(bytes, 1, count, stdout) == count) return 0;
    return errno != 0 ? errno : EIO;
}

int flushStandardOutput() {
    errno = 0;
    // The stream's error flag is sticky, so an earlier failed write is reported even when this
    // flush succeeds.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    return errno != 0 ? errno : EIO;
}

int readWholeStream(const std::string& path, std::string& contents) {
    contents.clear();
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(path.c_str(), "rbe"), &std::fclose);
    if (!stream) return errno != 0 ? errno : EIO;
    errno = 0;
    return readToEnd(stream.get(), contents);
}

}  // namespace platform
