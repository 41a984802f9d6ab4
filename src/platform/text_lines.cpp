/*
 * Cuts text into lines in one forward pass, keeping empty ones: "a\r\n\nb\n" gives "a", "" and
 * "b".
 */
#include "platform/text_lines.h"

namespace platform {

std::vector<std::string> splitLines(const std::string& data) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < data.size()) {
        std::size_t end = data.find('\n', begin);
        const std::size_t next = end == std::string::npos ? data.size() : end + 1;
        if (end == std::string::npos) end = data.size();
        // An empty line has no byte of its own to test; at begin 0 the index would wrap.
        if (end > begin && data[end - 1] == '\r') --end;
        lines.push_back(data.substr(begin, end - begin));
        begin = next;
    }
    return lines;
}

}  // namespace platform
