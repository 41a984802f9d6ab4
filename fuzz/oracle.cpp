/*
 * Forwards each call to the reference codec and keeps no state between calls: the settings and the
 * ring come from the caller.
 */
#include "oracle.h"

#include "reference_codec.h"

namespace oracle {

std::vector<std::uint8_t> decode(const std::uint8_t* block, std::size_t n, const archive::CodecSettings& settings,
                                 archive::RingBuffer& ring) {
    // The vector is a copy of exactly n bytes, so the caller's block keeps its masked form.
    return reference::decodeBlock(std::vector<std::uint8_t>(block, block + n), settings, ring);
}

std::vector<std::uint8_t> encodeLzss(const std::uint8_t* in, std::size_t n, const archive::CodecSettings& settings,
                                     archive::RingBuffer& ring) {
    return reference::encodeLzss(in, n, settings, ring);
}

std::vector<std::uint8_t> encodeLiteral(const std::uint8_t* in, std::size_t n, const archive::CodecSettings& settings) {
    return reference::encodeLiteral(in, n, settings);
}

// A count of 10 covers two words; the last two bytes stay as they are.
void maskBody(std::uint8_t* bytes, std::size_t count, std::uint32_t code) { reference::maskBody(bytes, count, code); }

}  // namespace oracle
