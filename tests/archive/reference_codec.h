#pragma once
// A deliberately plain implementation of the table block's LZSS coding: every rule
// written out step by step over the 4096-byte ring, with no shortcuts. The tests
// compare the production codec against it byte for byte, and the benchmark uses it as
// the baseline. Keep it obvious rather than fast.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/codec.h"

namespace reference {

constexpr unsigned kRingMask = archive::kRingSize - 1;

// The match search: every distance from 1 on, each candidate compared byte by byte,
// then the distance advanced by the step that lines the mismatching candidate byte up
// with its next occurrence in the look-ahead.
inline archive::Match findMatch(const std::uint8_t* x, std::size_t remaining,
                                const archive::RingBuffer& ring, unsigned a) {
    const unsigned m = static_cast<unsigned>(std::min<std::size_t>(remaining, 18));
    unsigned bestLength = 0;
    unsigned bestPosition = a;
    unsigned d = 1;
    while (d <= archive::kRingSize) {
        unsigned i = 0;
        std::uint8_t c = 0;
        for (; i < m; ++i) {
            c = i < d ? ring[(a - d + i) & kRingMask] : x[i - d];
            if (c != x[i]) break;
        }
        if (i == m) return {m, (a - d) & kRingMask};
        if (i > bestLength) {
            bestLength = i;
            bestPosition = (a - d) & kRingMask;
        }
        unsigned step = m - i;
        for (unsigned j = i + 1; j < m; ++j) {
            if (x[j] == c) {
                step = j - i;
                break;
            }
        }
        d += step;
    }
    return {bestLength, bestPosition};
}

inline void maskBody(std::uint8_t* bytes, std::size_t count, std::uint32_t code) {
    for (std::size_t w = 0; w + 4 <= count; w += 4) {
        std::uint32_t v = std::uint32_t(bytes[w]) | std::uint32_t(bytes[w + 1]) << 8 |
                          std::uint32_t(bytes[w + 2]) << 16 | std::uint32_t(bytes[w + 3]) << 24;
        v ^= code;
        for (int b = 0; b < 4; ++b) bytes[w + b] = std::uint8_t(v >> (8 * b));
    }
}

inline void storeLength(std::vector<std::uint8_t>& out, std::size_t n, std::uint32_t lengthCode) {
    const std::uint32_t v = std::uint32_t(n) ^ lengthCode;
    for (int b = 0; b < 4; ++b) out[b] = std::uint8_t(v >> (8 * b));
}

// Masks the body including a final partial word: the whole word is XORed in a scratch
// copy padded with 3 bytes, and only the body's own bytes are kept.
inline void maskEncodedBody(std::vector<std::uint8_t>& out, std::uint32_t code) {
    std::vector<std::uint8_t> body(out.begin() + 4, out.end());
    const std::size_t size = body.size();
    body.resize(size + 3, 0);
    maskBody(body.data(), (size + 3) / 4 * 4, code);
    std::copy(body.begin(), body.begin() + size, out.begin() + 4);
}

// The LZSS encoder on the given ring and settings; returns the whole block.
inline std::vector<std::uint8_t> encodeLzss(const std::uint8_t* in, std::size_t n,
                                            const archive::CodecSettings& settings,
                                            archive::RingBuffer& ring,
                                            archive::Match (*finder)(const std::uint8_t*, std::size_t,
                                                                     const archive::RingBuffer&,
                                                                     unsigned) = &findMatch) {
    std::fill(ring.begin(), ring.end(), std::uint8_t(0));
    unsigned a = settings.EncodeRingStart;
    std::vector<std::uint8_t> out(5, 0);
    std::size_t flagAt = 4;
    unsigned flags = 0;
    unsigned items = 0;
    std::size_t q = 0;

    bool zeroStart = n >= 18;
    for (std::size_t k = 0; zeroStart && k < 18; ++k) zeroStart = in[k] == 0;
    if (zeroStart) {
        const unsigned p = (a - 18) & kRingMask;
        out.push_back(std::uint8_t(p & 0xFF));
        out.push_back(std::uint8_t(((p >> 4) & 0xF0) | 0x0F));
        items = 1;  // flag bit 0 stays clear
        a = (a + 18) & kRingMask;
        q = 18;
    }
    while (q < n) {
        if (items == 8) {
            out[flagAt] = std::uint8_t(flags);
            flagAt = out.size();
            out.push_back(0);
            flags = 0;
            items = 0;
        }
        const archive::Match match = finder(in + q, n - q, ring, a);
        if (match.length < 3) {
            out.push_back(in[q]);
            ring[a] = in[q];
            a = (a + 1) & kRingMask;
            ++q;
            flags |= 1u << items;
        } else {
            const unsigned p = match.position;
            out.push_back(std::uint8_t(p & 0xFF));
            out.push_back(std::uint8_t(((p >> 4) & 0xF0) | ((match.length - 3) & 0x0F)));
            for (unsigned j = 0; j < match.length; ++j) {
                ring[a] = ring[(p + j) & kRingMask];
                a = (a + 1) & kRingMask;
            }
            q += match.length;
        }
        ++items;
    }
    for (unsigned k = items; k < 8; ++k) flags |= 1u << k;
    out[flagAt] = std::uint8_t(flags);
    maskEncodedBody(out, settings.masks.BodyCode);
    storeLength(out, n, settings.masks.LengthCode);
    return out;
}

// The literal-only encoder; returns the whole block.
inline std::vector<std::uint8_t> encodeLiteral(const std::uint8_t* in, std::size_t n,
                                               const archive::CodecSettings& settings) {
    std::vector<std::uint8_t> out(4, 0);
    unsigned c = 8;
    std::size_t j = 0;
    for (;;) {
        if (c == 8) {
            out.push_back(0xFF);
            c = 0;
        }
        if (j >= n) break;
        out.push_back(in[j]);
        ++j;
        ++c;
    }
    maskEncodedBody(out, settings.masks.BodyCode);
    storeLength(out, n, settings.masks.LengthCode);
    return out;
}

// The block decoder, unbounded: decodes to the end of the block whatever the plain
// length says. Works on a copy of the block.
inline std::vector<std::uint8_t> decodeBlock(std::vector<std::uint8_t> block,
                                             const archive::CodecSettings& settings,
                                             archive::RingBuffer& ring) {
    std::vector<std::uint8_t> out;
    const std::size_t n = block.size();
    maskBody(block.data() + 4, n - 4, settings.masks.BodyCode);
    unsigned a = settings.DecodeRingStart;
    for (unsigned k = 0; k < a; ++k) ring[k] = 0;
    std::size_t i = 4;
    unsigned flags = 0;
    unsigned used = 8;
    for (;;) {
        if (used == 8) {
            if (i >= n) break;
            flags = block[i++];
            used = 0;
        }
        const bool literal = (flags >> used) & 1;
        ++used;
        if (literal) {
            if (i >= n) break;
            const std::uint8_t b = block[i++];
            out.push_back(b);
            ring[a] = b;
            a = (a + 1) & kRingMask;
        } else {
            if (i + 1 >= n) break;
            const unsigned b0 = block[i];
            const unsigned b1 = block[i + 1];
            i += 2;
            const unsigned p = b0 + 256 * (b1 >> 4);
            const unsigned length = (b1 & 0x0F) + 3;
            for (unsigned j = 0; j < length; ++j) {
                const std::uint8_t b = ring[(p + j) & kRingMask];
                out.push_back(b);
                ring[a] = b;
                a = (a + 1) & kRingMask;
            }
        }
    }
    return out;
}

}  // namespace reference
