// What the standard streams do alike on every system: reading a stream to its end.

#include "platform/standard_io.h"

#include <cerrno>
#include <cstdio>

#include "platform/stream_read.h"

namespace platform {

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

int readStandardInput(std::string& contents) {
    errno = 0;
    return readToEnd(stdin, contents);
}

}  // namespace platform
