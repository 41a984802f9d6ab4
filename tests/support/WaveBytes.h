#pragma once
// Little-endian words and RIFF WAVE files built for tests and fuzz seeds: the chunks a
// WAVE header reader walks, with their sizes as claimed or as given.

#include <cstdint>
#include <string>

namespace testsupport {

inline std::string le16(std::uint32_t v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)}; }
inline std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A chunk: its id, the size it claims (its body's own size unless given) and its body,
// padded to an even length.
inline std::string chunk(const std::string& id, const std::string& body, std::uint32_t claimed = UINT32_MAX - 1) {
    std::string c = id + le32(claimed == UINT32_MAX - 1 ? std::uint32_t(body.size()) : claimed) + body;
    if (body.size() % 2) c += '\0';
    return c;
}

// The body of a "fmt " chunk.
inline std::string fmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    const std::uint16_t align = std::uint16_t(channels * bits / 8);
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

// A RIFF WAVE file of these chunks.
inline std::string riff(const std::string& chunks) {
    return "RIFF" + le32(std::uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

}  // namespace testsupport
