#pragma once
// The encoded block of a table file: a 4-byte length word XORed with LengthCode,
// then an LZSS stream (4096-byte ring, matches of 3 to 18 bytes, 12-bit positions)
// whose 4-byte words are XORed with BodyCode.
//
// A Codec holds the settings and the ring that stored tables require to be shared
// across operations: a decode leaves the ring's upper part (from DecodeRingStart on)
// as the previous encode or decode left it, and streams may read it. A front-end
// builds one at start (with its workspace) and every table it reads or writes goes
// through it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace archive {

struct MaskCodes {
    std::uint32_t LengthCode = 0;
    std::uint32_t BodyCode = 0;
};

struct CodecSettings {
    MaskCodes masks;
    std::uint16_t DecodeRingStart = 4078;  // 0..4095
    std::uint16_t EncodeRingStart = 4078;  // 0..4095
};

constexpr std::size_t kRingSize = 4096;
using RingBuffer = std::array<std::uint8_t, kRingSize>;

struct Match {
    unsigned length = 0;      // below 3: no usable match
    unsigned position = 0;    // ring position
};
// The best earlier copy of the look-ahead by the program's own search rule (every
// distance 1..4096 in increasing order, narrowed by its skip step); the result is
// what stored tables were written with, so it must never change.
Match findMatch(const std::uint8_t* lookAhead, std::size_t remaining, const RingBuffer& ring, unsigned ringPosition);

// Worst-case output sizes, including 3 spare bytes after the block (room for masking a
// final partial word as a whole word; this encoder masks only the block's own bytes).
std::size_t lzssEncodeBound(std::size_t n);
std::size_t literalEncodeBound(std::size_t n);

struct DecodeResult {
    std::size_t produced = 0;
    // The stream describes more bytes than outCapacity; decoding stopped there.
    bool overflow = false;
};

class Codec {
public:
    explicit Codec(const CodecSettings& settings = CodecSettings()) : settings_(settings) {}

    const CodecSettings& settings() const { return settings_; }
    CodecSettings& settings() { return settings_; }
    // The ring the encoder and the decoder share.
    RingBuffer& ring() { return ring_; }
    const RingBuffer& ring() const { return ring_; }

    // The plain length stored in the block's first 4 bytes (block must hold >= 4 bytes).
    std::uint32_t plainLength(const std::uint8_t* block) const;
    // XORs floor(count / 4) little-endian words from `bytes` with BodyCode, in place.
    void maskBody(std::uint8_t* bytes, std::size_t count) const;

    // LZSS-encodes n bytes (n > 18) into out (lzssEncodeBound(n) bytes); returns the
    // block size, length word included. Uses and overwrites the ring. Shorter inputs
    // also give a valid block (n = 0: a lone flag byte).
    std::size_t encodeLzss(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
    // Encodes n bytes as literals only; returns 4 + n + n / 8 + 1.
    std::size_t encodeLiteral(const std::uint8_t* in, std::size_t n, std::uint8_t* out) const;
    // Unmasks the block in place and decodes it into out, never writing past
    // outCapacity bytes. Uses and overwrites the ring. Decoding runs to the end of the
    // block, not to the plain length. A block shorter than 4 bytes decodes to nothing
    // and leaves the ring alone.
    DecodeResult decodeBlock(std::uint8_t* block, std::size_t n, std::uint8_t* out, std::size_t outCapacity);

private:
    // Masks the body from its start to its end, a final partial word with the
    // low-order bytes of BodyCode, as the encoders must.
    void maskEncodedBody(std::uint8_t* body, std::size_t count) const;

    CodecSettings settings_;
    RingBuffer ring_{};
};

// A block decoded as its bytes arrive, a piece at a time, so that a table file is
// never whole in memory beside its decoded table: the same plain bytes, the same ring
// afterwards and the same stop at an overflow as Codec::decodeBlock on the whole block
// (whose body's last 1 to 3 bytes, past its whole words, stay masked), given the
// block's whole size beforehand.
//
// It also counts what the stream describes when every body byte is read as the
// encoders write it, the last partial word unmasked with the low-order bytes of the
// body code: a stream the encoders wrote describes exactly its plain length, one cut
// short describes less (a table file that a copy or a write stopped).
class BlockStreamDecoder {
public:
    BlockStreamDecoder(Codec& codec, std::uint64_t blockSize, std::uint8_t* out, std::size_t outCapacity);
    // The next `count` bytes of the block, in order, from its length word on.
    void feed(const std::uint8_t* bytes, std::size_t count);
    // What the decoding gave so far (all of it once every byte was fed).
    DecodeResult result() const { return result_; }
    // The plain bytes the stream describes, read as the encoders write it.
    std::uint64_t described() const { return described_; }

private:
    // Where a parse of the stream stands: the flag bits left (bits 8.. count them, as
    // the decoder keeps them) and which byte of an item comes next.
    enum class Expect { Flags, Literal, MatchLow, MatchHigh };
    struct Parse {
        unsigned flags = 0;
        Expect expect = Expect::Flags;
        unsigned low = 0;  // a match's first byte
    };
    // Runs of bytes through each parse, which keeps where it stands between runs.
    void decodeRun(const std::uint8_t* bytes, std::size_t count);
    void countRun(const std::uint8_t* bytes, std::size_t count);

    Codec& codec_;
    std::uint64_t blockSize_;
    std::uint64_t maskedEnd_;  // the body's whole words end here
    std::uint64_t at_ = 0;     // the block's bytes fed so far
    std::uint8_t key_[4];
    std::uint8_t* out_;
    std::size_t capacity_;
    unsigned ringAt_ = 0;
    bool stopped_ = false;
    Parse decoding_;
    Parse counting_;
    DecodeResult result_;
    std::uint64_t described_ = 0;
    std::vector<std::uint8_t> unmasked_;  // a run's bytes, unmasked
};

}  // namespace archive
