#include "archive/codec.h"

#include <algorithm>
#include <cstring>

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the word compares below read bytes in little-endian order"
#endif

namespace archive {

namespace {

constexpr unsigned kRingMask = kRingSize - 1;
constexpr unsigned kMaxMatch = 18;
constexpr unsigned kMinMatch = 3;
constexpr std::uint64_t kByteOnes = 0x0101010101010101ull;

std::uint32_t loadLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void storeLe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

std::uint64_t loadWord(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Index of the first of `count` bytes where p and q differ, or count. Reads nothing
// outside the two ranges.
unsigned firstDifference(const std::uint8_t* p, const std::uint8_t* q, unsigned count) {
    unsigned i = 0;
    for (; i + 8 <= count; i += 8) {
        const std::uint64_t diff = loadWord(p + i) ^ loadWord(q + i);
        if (diff != 0) return i + unsigned(__builtin_ctzll(diff)) / 8;
    }
    for (; i < count; ++i) {
        if (p[i] != q[i]) return i;
    }
    return count;
}

// Given *p == c, the lowest address r >= low such that every byte from r to p is c.
const std::uint8_t* runBegin(const std::uint8_t* p, const std::uint8_t* low, std::uint8_t c) {
    const std::uint64_t pattern = kByteOnes * c;
    while (p - low >= 8) {
        const std::uint64_t diff = loadWord(p - 8) ^ pattern;
        if (diff != 0) return p - 8 + (63 - __builtin_clzll(diff)) / 8 + 1;
        p -= 8;
    }
    while (p > low && p[-1] == c) --p;
    return p;
}

// The skip after a mismatch at look-ahead byte i against candidate byte c: the
// distance to the next look-ahead byte equal to c, or past the compared bytes.
unsigned stepAfter(const std::uint8_t* x, unsigned i, unsigned m, std::uint8_t c) {
    for (unsigned j = i + 1; j < m; ++j) {
        if (x[j] == c) return j - i;
    }
    return m - i;
}

// The candidate at distance d reads the ring from a - d, and once it passes the ring
// position it reads the look-ahead itself (the bytes the match will have produced).
// This view serves any ring state: every read is masked into the ring.
class RingWindow {
public:
    RingWindow(const std::uint8_t* ring, unsigned a, const std::uint8_t* x) : ring_(ring), a_(a), x_(x) {}

    std::uint8_t first(unsigned d) const { return ring_[(a_ - d) & kRingMask]; }
    std::uint8_t at(unsigned d, unsigned i) const {
        return i < d ? ring_[(a_ - d + i) & kRingMask] : x_[i - d];
    }
    unsigned mismatch(unsigned d, unsigned m) const {
        const unsigned pos = (a_ - d) & kRingMask;
        const unsigned head = std::min(d, m);
        if (pos + head <= kRingSize) {
            const unsigned i = firstDifference(ring_ + pos, x_, head);
            if (i < head || head == m) return i;
            return head + firstDifference(x_, x_ + head, m - head);
        }
        unsigned i = 0;
        while (i < m && at(d, i) == x_[i]) ++i;
        return i;
    }
    // The next distance after a mismatch at d on candidate byte c: d + step, or past
    // the whole run of c that the candidate sits in, whose landings would all mismatch
    // the same way.
    unsigned pastRun(unsigned d, unsigned step, std::uint8_t c) const {
        unsigned next = d + step;
        if (next <= kRingSize && first(next) == c) {
            const unsigned end = runEnd(d, c);
            next = d + ((end - d) / step + 1) * step;
        }
        return next;
    }

private:
    // A distance D >= d such that the candidates d..D all begin with c. The scan stops
    // where the ring wraps; a shorter run only means a shorter jump.
    unsigned runEnd(unsigned d, std::uint8_t c) const {
        const unsigned pos = (a_ - d) & kRingMask;
        const unsigned low = pos >= a_ ? a_ : 0;
        return d + unsigned(ring_ + pos - runBegin(ring_ + pos, ring_ + low, c));
    }

    const std::uint8_t* ring_;
    unsigned a_;
    const std::uint8_t* x_;
};

// (r / step + 1) * step for r < 256: the distance from a landing in a run with r equal
// bytes below it to the first landing past them.
struct RunJumps {
    std::uint16_t past[kMaxMatch + 1][256];
    constexpr RunJumps() : past{} {
        for (unsigned step = 1; step <= kMaxMatch; ++step)
            for (unsigned r = 0; r < 256; ++r) past[step][r] = std::uint16_t((r / step + 1) * step);
    }
};
constexpr RunJumps kRunJumps{};

// What the encoder knows of the ring while it encodes. The ring starts cleared and then
// receives exactly the input bytes, so its history is the input itself, preceded by
// 4096 zeros for the first 4096 positions (a copy of the input's head behind zeros).
// For each of the last 4096 positions it also keeps how many equal bytes directly
// precede it (at most 255), so that the search can jump past runs with one lookup.
class EncoderHistory {
public:
    EncoderHistory(const std::uint8_t* in, std::size_t n) : in_(in) {
        std::memset(head_, 0, kRingSize);
        // An empty input may come as a null pointer, which memcpy must not be given.
        if (n != 0) std::memcpy(head_ + kRingSize, in, std::min(n, sizeof head_ - kRingSize));
        // Positions -4096..-1 are the cleared ring: runs of zeros.
        for (unsigned j = 0; j < kRingSize; ++j) runBelow_[j] = std::uint8_t(std::min(j, 255u));
    }

    // The look-ahead at input position q; the 4096 bytes before it are its history.
    const std::uint8_t* at(std::size_t q) const { return q < kRingSize ? head_ + kRingSize + q : in_ + q; }

    // Input positions q..q + count - 1 join the history.
    void advance(std::size_t q, std::size_t count) {
        for (std::size_t k = q; k < q + count; ++k) {
            const unsigned before = runBelow_[(k - 1) & kRingMask];
            runBelow_[k & kRingMask] = in_[k] == previous_ ? std::uint8_t(std::min(before + 1, 255u)) : 0;
            previous_ = in_[k];
        }
    }

    // Equal bytes directly before input position `position` (negative positions wrap,
    // which the mask handles).
    unsigned runBelow(std::size_t position) const { return runBelow_[position & kRingMask]; }

private:
    const std::uint8_t* in_;
    std::uint8_t previous_ = 0;
    std::uint8_t runBelow_[kRingSize];
    std::uint8_t head_[kRingSize + kRingSize + kMaxMatch];
};

// The view of the encoder's history: the candidate at distance d is simply the bytes
// from x - d on, and runs come from the history's table instead of a scan.
class HistoryWindow {
public:
    HistoryWindow(const EncoderHistory& history, std::size_t q) : history_(history), x_(history.at(q)), q_(q) {}

    std::uint8_t first(unsigned d) const { return *(x_ - d); }
    std::uint8_t at(unsigned d, unsigned i) const { return *(x_ - d + i); }
    unsigned mismatch(unsigned d, unsigned m) const { return firstDifference(x_ - d, x_, m); }
    unsigned pastRun(unsigned d, unsigned step, std::uint8_t) const {
        return d + kRunJumps.past[step][history_.runBelow(q_ - d)];
    }

private:
    const EncoderHistory& history_;
    const std::uint8_t* x_;
    std::size_t q_;
};

// The search rule itself, shared by both views. Two exact shortcuts keep it quick:
// - a mismatch on the first byte takes its step from a table built once per call;
// - inside a run of one byte value (long zero runs fill every table) each landing
//   mismatches the same way, with the same step and no new best, so the walk jumps
//   straight past the run instead of stepping through it.
template <class Window>
Match search(const Window& window, const std::uint8_t* x, unsigned m, unsigned a) {
    if (m == 0) return {0, (a - 1) & kRingMask};  // distance 1 agrees on all 0 bytes

    std::uint8_t firstStep[256];
    std::memset(firstStep, int(m), sizeof firstStep);
    for (unsigned j = m - 1; j >= 1; --j) firstStep[x[j]] = std::uint8_t(j);
    const std::uint8_t x0 = x[0];
    unsigned lead = 1;  // the look-ahead's leading run of x0
    while (lead < m && x[lead] == x0) ++lead;

    unsigned bestLength = 0;
    unsigned bestDistance = 0;
    unsigned d = 1;
    while (d <= kRingSize) {
        std::uint8_t c = window.first(d);
        unsigned step;
        if (c != x0) {
            step = firstStep[c];
        } else {
            const unsigned i = window.mismatch(d, m);
            if (i == m) return {m, (a - d) & kRingMask};
            if (i > bestLength) {
                bestLength = i;
                bestDistance = d;
            }
            c = window.at(d, i);
            step = stepAfter(x, i, m, c);
            // Only when the candidate's bytes 0..i are all x0 do the landings inside
            // the same run repeat this outcome.
            if (i != lead || c != x0) {
                d += step;
                continue;
            }
        }
        d = window.pastRun(d, step, c);
    }
    return {bestLength, (a - bestDistance) & kRingMask};
}

}  // namespace

void Codec::maskEncodedBody(std::uint8_t* body, std::size_t count) const {
    maskBody(body, count);
    const std::size_t whole = count / 4 * 4;
    const std::uint32_t code = settings_.masks.BodyCode;
    for (std::size_t k = whole; k < count; ++k) body[k] ^= std::uint8_t(code >> (8 * (k - whole)));
}

std::uint32_t Codec::plainLength(const std::uint8_t* block) const {
    return loadLe32(block) ^ settings_.masks.LengthCode;
}

void Codec::maskBody(std::uint8_t* bytes, std::size_t count) const {
    const std::uint32_t code = settings_.masks.BodyCode;
    const std::uint8_t key[4] = {std::uint8_t(code), std::uint8_t(code >> 8), std::uint8_t(code >> 16),
                                 std::uint8_t(code >> 24)};
    const std::size_t whole = count / 4 * 4;
    for (std::size_t k = 0; k < whole; ++k) bytes[k] ^= key[k & 3];
}

Match findMatch(const std::uint8_t* lookAhead, std::size_t remaining, const RingBuffer& ring, unsigned ringPosition) {
    const unsigned m = unsigned(std::min<std::size_t>(remaining, kMaxMatch));
    const unsigned a = ringPosition & kRingMask;
    return search(RingWindow(ring.data(), a, lookAhead), lookAhead, m, a);
}

std::size_t lzssEncodeBound(std::size_t n) {
    return 4 + n + std::max<std::size_t>(1, (n + 7) / 8) + 3;
}

std::size_t literalEncodeBound(std::size_t n) {
    return 4 + n + n / 8 + 1 + 3;
}

std::size_t Codec::encodeLzss(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    const CodecSettings& settings = settings_;
    RingBuffer& ring = ring_;
    ring.fill(0);
    const unsigned start = settings.EncodeRingStart & kRingMask;
    unsigned a = start;

    EncoderHistory history(in, n);
    std::size_t flagAt = 4;
    std::size_t o = 5;
    unsigned flags = 0xFF;  // bits of unused items stay 1
    unsigned items = 0;
    std::size_t q = 0;

    if (n >= kMaxMatch && std::all_of(in, in + kMaxMatch, [](std::uint8_t b) { return b == 0; })) {
        // The cleared ring already holds these zeros: one match from 18 bytes back.
        const unsigned p = (a - kMaxMatch) & kRingMask;
        out[o++] = std::uint8_t(p);
        out[o++] = std::uint8_t(((p >> 4) & 0xF0) | (kMaxMatch - kMinMatch));
        flags &= ~1u;
        items = 1;
        a = (a + kMaxMatch) & kRingMask;
        q = kMaxMatch;
        history.advance(0, q);
    }
    while (q < n) {
        if (items == 8) {
            out[flagAt] = std::uint8_t(flags);
            flagAt = o++;
            flags = 0xFF;
            items = 0;
        }
        const unsigned m = unsigned(std::min<std::size_t>(n - q, kMaxMatch));
        const Match match = search(HistoryWindow(history, q), history.at(q), m, a);
        if (match.length < kMinMatch) {
            out[o++] = in[q];
            history.advance(q, 1);
            a = (a + 1) & kRingMask;
            ++q;
        } else {
            out[o++] = std::uint8_t(match.position);
            out[o++] = std::uint8_t(((match.position >> 4) & 0xF0) | (match.length - kMinMatch));
            flags &= ~(1u << items);
            history.advance(q, match.length);
            a = (a + match.length) & kRingMask;
            q += match.length;
        }
        ++items;
    }
    out[flagAt] = std::uint8_t(flags);

    // Leave the ring as byte-by-byte encoding would: the last 4096 input bytes at
    // their positions, zeros where nothing was written.
    for (std::size_t k = n > kRingSize ? n - kRingSize : 0; k < n; ++k) ring[(start + k) & kRingMask] = in[k];

    maskEncodedBody(out + 4, o - 4);
    storeLe32(out, std::uint32_t(n) ^ settings.masks.LengthCode);
    return o;
}

std::size_t Codec::encodeLiteral(const std::uint8_t* in, std::size_t n, std::uint8_t* out) const {
    std::size_t o = 4;
    for (std::size_t j = 0; j < n; j += 8) {
        const std::size_t run = std::min<std::size_t>(8, n - j);
        out[o++] = 0xFF;
        std::memcpy(out + o, in + j, run);
        o += run;
    }
    if (n % 8 == 0) out[o++] = 0xFF;  // a full last group (or none) is followed by one more flag byte
    maskEncodedBody(out + 4, o - 4);
    storeLe32(out, std::uint32_t(n) ^ settings_.masks.LengthCode);
    return o;
}

DecodeResult Codec::decodeBlock(std::uint8_t* block, std::size_t n, std::uint8_t* out, std::size_t outCapacity) {
    DecodeResult result;
    if (n < 4) return result;  // no length word: nothing to decode, the ring is left alone
    maskBody(block + 4, n - 4);

    std::uint8_t* const ring = ring_.data();
    unsigned a = settings_.DecodeRingStart & kRingMask;
    std::memset(ring, 0, a);  // the upper part keeps what the last codec call left

    std::size_t i = 4;
    std::size_t produced = 0;
    unsigned flags = 0;  // bits 8..15 count the flag bits still unused
    for (;;) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (i >= n) break;
            flags = block[i++] | 0xFF00u;
        }
        if (flags & 1) {
            if (i >= n) break;
            if (produced == outCapacity) {
                result.overflow = true;
                break;
            }
            const std::uint8_t b = block[i++];
            out[produced++] = b;
            ring[a] = b;
            a = (a + 1) & kRingMask;
        } else {
            if (i + 1 >= n) break;
            const unsigned b0 = block[i];
            const unsigned b1 = block[i + 1];
            i += 2;
            const unsigned p = b0 | (b1 & 0xF0) << 4;
            unsigned length = (b1 & 0x0F) + kMinMatch;
            if (length > outCapacity - produced) {
                length = unsigned(outCapacity - produced);
                result.overflow = true;
            }
            for (unsigned j = 0; j < length; ++j) {
                const std::uint8_t b = ring[(p + j) & kRingMask];
                out[produced++] = b;
                ring[a] = b;
                a = (a + 1) & kRingMask;
            }
            if (result.overflow) break;
        }
    }
    result.produced = produced;
    return result;
}

BlockStreamDecoder::BlockStreamDecoder(Codec& codec, std::uint64_t blockSize, std::uint8_t* out, std::size_t outCapacity)
    : codec_(codec), blockSize_(blockSize), out_(out), capacity_(outCapacity) {
    const std::uint32_t code = codec.settings().masks.BodyCode;
    for (int k = 0; k < 4; ++k) key_[k] = std::uint8_t(code >> (8 * k));
    maskedEnd_ = blockSize < 4 ? 0 : 4 + (blockSize - 4) / 4 * 4;
    // No length word: nothing to decode, and the ring is left alone.
    if (blockSize < 4) {
        stopped_ = true;
        return;
    }
    ringAt_ = codec.settings().DecodeRingStart & kRingMask;
    std::memset(codec.ring().data(), 0, ringAt_);  // the upper part keeps what the last codec call left
}

// Both parses read the stream as decodeBlock does: a flag byte leads 8 items (its bits
// from the lowest: 1 a literal byte, 0 a match of two bytes), and the flag bits left
// are counted in bits 8.. of `flags`. An item whose bytes have not all come yet waits
// for the next run.
void BlockStreamDecoder::decodeRun(const std::uint8_t* bytes, std::size_t count) {
    Parse& parse = decoding_;
    std::uint8_t* const ring = codec_.ring().data();
    unsigned flags = parse.flags;
    Expect expect = parse.expect;
    unsigned a = ringAt_;
    std::size_t produced = result_.produced;
    std::size_t i = 0;
    while (i < count) {
        if (expect == Expect::Flags) {
            flags = bytes[i++] | 0xFF00u;
        } else if (expect == Expect::Literal) {
            if (produced == capacity_) {
                result_.overflow = true;
                stopped_ = true;
                break;
            }
            const std::uint8_t b = bytes[i++];
            out_[produced++] = b;
            ring[a] = b;
            a = (a + 1) & kRingMask;
            flags >>= 1;
        } else if (expect == Expect::MatchLow) {
            parse.low = bytes[i++];
            expect = Expect::MatchHigh;
            continue;
        } else {
            const unsigned b1 = bytes[i++];
            const unsigned p = parse.low | (b1 & 0xF0) << 4;
            unsigned length = (b1 & 0x0F) + kMinMatch;
            if (length > capacity_ - produced) {
                length = unsigned(capacity_ - produced);
                result_.overflow = true;
            }
            for (unsigned j = 0; j < length; ++j) {
                const std::uint8_t b = ring[(p + j) & kRingMask];
                out_[produced++] = b;
                ring[a] = b;
                a = (a + 1) & kRingMask;
            }
            if (result_.overflow) {
                stopped_ = true;
                break;
            }
            flags >>= 1;
        }
        expect = (flags & 0x100) == 0 ? Expect::Flags : flags & 1 ? Expect::Literal : Expect::MatchLow;
    }
    parse.flags = flags;
    parse.expect = expect;
    ringAt_ = a;
    result_.produced = produced;
}

void BlockStreamDecoder::countRun(const std::uint8_t* bytes, std::size_t count) {
    Parse& parse = counting_;
    unsigned flags = parse.flags;
    Expect expect = parse.expect;
    std::uint64_t described = described_;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t byte = bytes[i];
        if (expect == Expect::Flags) {
            flags = byte | 0xFF00u;
        } else if (expect == Expect::MatchLow) {
            expect = Expect::MatchHigh;
            continue;
        } else {
            described += expect == Expect::Literal ? 1 : (byte & 0x0Fu) + kMinMatch;
            flags >>= 1;
        }
        expect = (flags & 0x100) == 0 ? Expect::Flags : flags & 1 ? Expect::Literal : Expect::MatchLow;
    }
    parse.flags = flags;
    parse.expect = expect;
    described_ = described;
}

void BlockStreamDecoder::feed(const std::uint8_t* bytes, std::size_t count) {
    // The length word, which the caller reads.
    while (count > 0 && at_ < 4) {
        ++bytes;
        --count;
        ++at_;
    }
    if (at_ >= blockSize_) return;
    count = std::size_t(std::min<std::uint64_t>(count, blockSize_ - at_));
    unmasked_.resize(count);
    for (std::size_t k = 0; k < count; ++k) unmasked_[k] = std::uint8_t(bytes[k] ^ key_[(at_ + k - 4) & 3]);
    countRun(unmasked_.data(), count);
    // The decoder reads the body's last partial word as it is in the file.
    const std::size_t whole = at_ >= maskedEnd_ ? 0 : std::size_t(std::min<std::uint64_t>(count, maskedEnd_ - at_));
    if (!stopped_) decodeRun(unmasked_.data(), whole);
    if (!stopped_ && whole < count) decodeRun(bytes + whole, count - whole);
    at_ += count;
}

}  // namespace archive
