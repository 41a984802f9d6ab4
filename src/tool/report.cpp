#include "tool/report.h"

#include <cstdio>
#include <cstring>

#include "platform/cp932.h"

namespace tool {

std::string displayName(const std::string& name) {
    const std::string decoded = platform::cp932ToUtf8(name);
    std::string text;
    text.reserve(decoded.size());
    for (char c : decoded) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(byte));
            text += escape;
        } else {
            text += c;
        }
    }
    return text;
}

void printError(const std::string& message) {
    std::fprintf(stderr, "morapack-tool: %s\n", message.c_str());
}

std::string failureText(const archive::Failure& failure) {
    std::string text = archive::messageFor(failure).text;
    if (!failure.path.empty()) {
        text += " (" + failure.path;
        if (failure.systemError != 0) text += ": " + std::string(std::strerror(failure.systemError));
        text += ")";
    } else if (failure.systemError != 0) {
        text += " (" + std::string(std::strerror(failure.systemError)) + ")";
    }
    return text;
}

}  // namespace tool
