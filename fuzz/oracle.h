#pragma once
// The plain reference codec of the codec tests, seen through a separate unit: the
// fuzz programs compile it without coverage instrumentation, since it is the oracle
// the targets compare against, not code under test, and its exhaustive match search
// would otherwise cost most of every execution.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/codec.h"

namespace oracle {

// Decodes to the end of the block, unbounded, on `ring` (a copy of the block is
// unmasked). The block must hold at least 4 bytes.
std::vector<std::uint8_t> decode(const std::uint8_t* block, std::size_t n, const archive::CodecSettings& settings,
                                 archive::RingBuffer& ring);
// The LZSS encoder on `ring`, which it clears first; returns the whole block.
std::vector<std::uint8_t> encodeLzss(const std::uint8_t* in, std::size_t n, const archive::CodecSettings& settings,
                                     archive::RingBuffer& ring);
std::vector<std::uint8_t> encodeLiteral(const std::uint8_t* in, std::size_t n, const archive::CodecSettings& settings);
// XORs floor(count / 4) words with `code`, in place.
void maskBody(std::uint8_t* bytes, std::size_t count, std::uint32_t code);

}  // namespace oracle
