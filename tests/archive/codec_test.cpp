#include "archive/codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "archive/reference_codec.h"
#include "archive/reference_inputs.h"

namespace {

using archive::CodecSettings;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Every test works with a codec of its own: the defaults, with zero masks and a ring of
// zeros.
class CodecTest : public ::testing::Test {
protected:
    CodecSettings& codecSettings() { return codec_.settings(); }
    archive::RingBuffer& ringBuffer() { return codec_.ring(); }

    // The encoder is given no capacity, only a pointer, so the buffer must first have the
    // worst-case size for this input. The returned length then trims it to the real block.
    Bytes encodeLzss(const Bytes& in) {
        Bytes out(archive::lzssEncodeBound(in.size()), 0);
        out.resize(codec_.encodeLzss(in.data(), in.size(), out.data()));
        return out;
    }
    Bytes encodeLiteral(const Bytes& in) {
        Bytes out(archive::literalEncodeBound(in.size()), 0);
        out.resize(codec_.encodeLiteral(in.data(), in.size(), out.data()));
        return out;
    }
    // Decodes a copy of the block into a buffer of the given capacity followed by a
    // guard region that must stay untouched.
    Bytes decode(Bytes block, std::size_t capacity, bool* overflow = nullptr) {
        constexpr std::size_t kGuard = 64;
        // 0xCC marks the guard bytes. A write beyond the capacity shows up as a changed byte,
        // unless it happens to write 0xCC itself.
        Bytes out(capacity + kGuard, 0xCC);
        const archive::DecodeResult result = codec_.decodeBlock(block.data(), block.size(), out.data(), capacity);
        // EXPECT is used here because ASSERT needs a function returning void. A failure is
        // therefore recorded and the decoding helper still returns.
        EXPECT_LE(result.produced, capacity);
        EXPECT_TRUE(std::all_of(out.begin() + capacity, out.end(), [](std::uint8_t b) { return b == 0xCC; }))
            << "decoder wrote past its capacity";
        // Callers preset their flag to the opposite of what they expect, so a result that is not
        // passed on fails the test.
        if (overflow) *overflow = result.overflow;
        out.resize(result.produced);
        return out;
    }

    archive::Codec codec_;
};

// ---- The fixed byte forms -------------------------------------------------------

struct KnownBlock {
    const char* name;
    bool lzss;
    Bytes plain;
    Bytes block;
};

std::vector<KnownBlock> knownBlocks() {
    // Expected block: length 0x14 is 20, and flags 0xFE have bit 0 clear, so a match comes first.
    // Its bytes DC FF give position 0xFDC, which is 4060 or 4078 - 18, with the top four position
    // bits in the second byte's high half. The low half holds the length less 3, so F means 18.
    Bytes zerosAB(18, 0);
    zerosAB.push_back('A');
    zerosAB.push_back('B');
    // 22 bytes, hence length word 0x16. Flags 0xF7 clear only bit 3: three literals, a match, then
    // the X. The match starts at 4078, three bytes behind the write position, and is 18 long, so
    // it reads bytes that the same copy has just written.
    std::string abc;
    for (int k = 0; k < 7; ++k) abc += "abc";
    abc += "X";
    Bytes eight = bytesOf("ABCDEFGH");
    Bytes eightBlock = {0x08, 0, 0, 0, 0xFF};
    eightBlock.insert(eightBlock.end(), eight.begin(), eight.end());
    // Eight literals use up the first flag byte, and the encoder opens another group although no
    // item follows. The empty input likewise still gives one flag byte.
    eightBlock.push_back(0xFF);
    return {
        {"zero start", true, zerosAB, {0x14, 0, 0, 0, 0xFE, 0xDC, 0xFF, 0x41, 0x42}},
        {"self-repeating match", true, bytesOf(abc), {0x16, 0, 0, 0, 0xF7, 0x61, 0x62, 0x63, 0xEE, 0xFF, 0x58}},
        {"literal AB", false, bytesOf("AB"), {0x02, 0, 0, 0, 0xFF, 0x41, 0x42}},
        {"literal A to H", false, eight, eightBlock},
        {"literal empty", false, {}, {0, 0, 0, 0, 0xFF}},
    };
}

TEST_F(CodecTest, KnownInputsEncodeToTheirBlocksAndBack) {
    for (const KnownBlock& c : knownBlocks()) {
        SCOPED_TRACE(c.name);
        const Bytes block = c.lzss ? encodeLzss(c.plain) : encodeLiteral(c.plain);
        EXPECT_EQ(block, c.block);
        EXPECT_EQ(codec_.plainLength(block.data()), c.plain.size());
        EXPECT_EQ(decode(block, c.plain.size() + 256), c.plain);
    }
}

TEST_F(CodecTest, ZeroStartPositionWrapsBelowTheRingStart) {
    struct Case {
        // For start 5 the position is 5 - 18 = -13, which wraps to 4083 or 0xFF3. The low byte F3
        // comes first, then F for the high bits and F for length 18.
        std::uint16_t start;
        std::uint8_t b0, b1;  // position (start - 18) mod 4096, length 18
    } cases[] = {{0, 0xEE, 0xFF}, {5, 0xF3, 0xFF}, {17, 0xFF, 0xFF}, {18, 0x00, 0x0F}, {4078, 0xDC, 0xFF}};
    Bytes plain(18, 0);
    const Bytes tail = bytesOf("tex_0001.bmp and more");
    plain.insert(plain.end(), tail.begin(), tail.end());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // Matches store absolute ring positions, so the decoder must begin writing where the
        // encoder did, or each match would read from the wrong place.
        codecSettings().EncodeRingStart = c.start;
        codecSettings().DecodeRingStart = c.start;
        const Bytes block = encodeLzss(plain);
        // Four length bytes, one flag byte and two match bytes must exist before they are indexed
        // below.
        ASSERT_GE(block.size(), 7u);
        EXPECT_EQ(block[4] & 1, 0) << "the first item is a match";
        EXPECT_EQ(block[5], c.b0);
        EXPECT_EQ(block[6], c.b1);
        EXPECT_EQ(decode(block, plain.size() + 256), plain);
    }
}

// The program only LZSS-encodes tables (over 18 bytes), but shorter inputs still give
// blocks that decode to their input: no item for nothing, the zero-start match alone
// for exactly 18 zeros.
TEST_F(CodecTest, ShortLzssInputsStillRoundTrip) {
    EXPECT_EQ(encodeLzss({}), (Bytes{0, 0, 0, 0, 0xFF}));
    EXPECT_EQ(encodeLzss(Bytes(18, 0)), (Bytes{18, 0, 0, 0, 0xFE, 0xDC, 0xFF}));
    for (std::size_t n = 0; n <= 18; ++n) {
        // The second input has no leading zeros, so the zero-start match cannot apply. It repeats
        // at distance 2 until the c after ten bytes breaks the pattern.
        for (const Bytes& plain : {Bytes(n, 0), bytesOf(std::string("abababababcabababab").substr(0, n))}) {
            SCOPED_TRACE(n);
            EXPECT_EQ(decode(encodeLzss(plain), 64), plain);
        }
    }
}

// ---- Masking ----------------------------------------------------------------------

TEST_F(CodecTest, PlainLengthAndBodyMaskUseLittleEndianWords) {
    codecSettings().masks = {0xA1B2C3D4u, 0x04030201u};
    // Each byte is the code's byte XORed with one byte of 0x12345678, lowest first, so a reader
    // using the other byte order would get a different number.
    const std::uint8_t lengthWord[4] = {0xD4 ^ 0x78, 0xC3 ^ 0x56, 0xB2 ^ 0x34, 0xA1 ^ 0x12};
    EXPECT_EQ(codec_.plainLength(lengthWord), 0x12345678u);

    Bytes bytes = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70};
    codec_.maskBody(bytes.data(), bytes.size());
    // One whole word; the 3 bytes of the partial word are left as they are.
    EXPECT_EQ(bytes, (Bytes{0x11, 0x22, 0x33, 0x44, 0x50, 0x60, 0x70}));
}

// The encoders mask a final partial word with the low-order bytes of BodyCode: the
// masked block is the unmasked one XORed byte j with code byte j mod 4, every body
// byte included.
TEST_F(CodecTest, EncodersMaskEveryBodyByteIncludingAPartialWord) {
    const std::uint32_t lengthCode = 0x5EED1234u;
    const std::uint32_t bodyCode = 0xC3A5F00Fu;
    std::mt19937 random(7);
    // Records which remainders of the body length modulo 4 have occurred. Without the final check
    // the random sizes might miss a tail length unnoticed.
    std::vector<bool> tailSeen(4, false);
    for (int round = 0; round < 40; ++round) {
        Bytes plain(19 + random() % 200);
        for (auto& b : plain) b = std::uint8_t(random() % 4 == 0 ? random() : 0);
        for (bool lzss : {true, false}) {
            // Both encodes get the same input and differ only in the masks. The comparison also
            // relies on the second encode not being influenced by the ring the first one left.
            codecSettings().masks = {};
            const Bytes clear = lzss ? encodeLzss(plain) : encodeLiteral(plain);
            codecSettings().masks = {lengthCode, bodyCode};
            const Bytes masked = lzss ? encodeLzss(plain) : encodeLiteral(plain);
            ASSERT_EQ(masked.size(), clear.size());
            tailSeen[(clear.size() - 4) % 4] = true;
            for (std::size_t k = 0; k < 4; ++k)
                EXPECT_EQ(masked[k], clear[k] ^ std::uint8_t(lengthCode >> (8 * k)));
            // Written as j + 4 < size so that nothing is subtracted from an unsigned size. Body
            // byte 5, for example, takes code byte 1, which is 0xF0.
            for (std::size_t j = 0; j + 4 < clear.size(); ++j)
                ASSERT_EQ(masked[4 + j], clear[4 + j] ^ std::uint8_t(bodyCode >> (8 * (j % 4)))) << "body byte " << j;
        }
    }
    EXPECT_EQ(tailSeen, std::vector<bool>(4, true));
}

// Tables carry 256 bytes of slack so that the partial word that decodes still masked
// never holds entries: the data part comes back exactly for every tail length.
TEST_F(CodecTest, MaskedRoundTripsReturnTheDataBeforeTheSlack) {
    codecSettings().masks = {0x89ABCDEFu, 0x7F3E5D1Cu};
    std::mt19937 random(11);
    for (bool lzss : {true, false}) {
        std::vector<bool> tailSeen(4, false);
        for (std::size_t size = 1; size <= 120; ++size) {
            Bytes data(size);
            // The index stays below 15, so it picks one of twelve name characters or one of three
            // zero bytes. Zeros and repeated characters give the encoder something to match.
            for (auto& b : data) b = std::uint8_t("tex_0001.bmp\0\0\0"[random() % 15]);
            Bytes plain = data;
            plain.insert(plain.end(), 256, 0);
            const Bytes block = lzss ? encodeLzss(plain) : encodeLiteral(plain);
            tailSeen[(block.size() - 4) % 4] = true;
            EXPECT_EQ(codec_.plainLength(block.data()), plain.size());
            const Bytes decoded = decode(block, plain.size() + 256);
            // Only a lower limit is checked: if the still-masked tail includes part of a match,
            // its length can change and with it the decoded size. The limit also keeps the
            // comparison below within the decoded bytes.
            ASSERT_GE(decoded.size(), data.size());
            EXPECT_TRUE(std::equal(data.begin(), data.end(), decoded.begin())) << "lzss " << lzss << " size " << size;
        }
        EXPECT_EQ(tailSeen, std::vector<bool>(4, true)) << "lzss " << lzss;
    }
}

// The decoder unmasks whole words only: a literal-only block of n < 8 bytes has a body
// of n + 1 bytes, so its last (n + 1) mod 4 literals come back XORed with BodyCode's
// low-order bytes. (From n = 3 on the flag byte lies in a whole word.)
TEST_F(CodecTest, PartialFinalWordDecodesStillMasked) {
    const std::uint32_t bodyCode = 0x44332211u;
    codecSettings().masks = {0, bodyCode};
    // The range stops before 8 because eight literals bring a second flag byte, and the body would
    // no longer be n + 1 bytes.
    for (std::size_t n = 3; n < 8; ++n) {
        SCOPED_TRACE(n);
        const Bytes plain = bytesOf(std::string("PQRSTUVW").substr(0, n));
        const Bytes decoded = decode(encodeLiteral(plain), 64);
        ASSERT_EQ(decoded.size(), n);
        // For n = 4 the body has 5 bytes, one of them in the partial word, so tailStart is 3 and S
        // (0x53) comes back as 0x53 ^ 0x11 = 0x42. For n = 7 the body is two whole words and
        // tailStart equals n, so no literal is changed.
        const std::size_t tailStart = n - (n + 1) % 4;  // the first literal in the partial word
        for (std::size_t k = 0; k < n; ++k) {
            const std::uint8_t expected =
                k >= tailStart ? std::uint8_t(plain[k] ^ std::uint8_t(bodyCode >> (8 * (k - tailStart)))) : plain[k];
            EXPECT_EQ(decoded[k], expected) << "byte " << k;
        }
    }
}

// ---- The match finder and the encoder against the plain reference ----------------

// Lays down ring contents with the features that steer the search: random bytes, runs
// of one value (also across the wrap at 4095/0), and copies of the look-ahead.
void fillRing(archive::RingBuffer& ring, std::mt19937& random, const Bytes& lookAhead, unsigned a) {
    // Two to seven distinct values make partial matches and ties frequent, which is where two
    // search methods are likeliest to differ.
    const unsigned alphabet = 2 + random() % 6;
    for (auto& b : ring) b = std::uint8_t(random() % alphabet);
    const int runs = random() % 12;
    for (int r = 0; r < runs; ++r) {
        const unsigned at = random() % archive::kRingSize;
        const unsigned length = 1 + random() % 300;
        std::uint8_t value = std::uint8_t(random() % alphabet);
        if (random() % 3 == 0 && !lookAhead.empty()) value = lookAhead[0];
        for (unsigned k = 0; k < length; ++k) ring[(at + k) % archive::kRingSize] = value;
    }
    const int copies = random() % 4;
    // The emptiness check must precede the body, where the look-ahead size is a divisor.
    for (int r = 0; r < copies && !lookAhead.empty(); ++r) {
        const unsigned d = 1 + random() % archive::kRingSize;
        const unsigned length = 1 + random() % lookAhead.size();
        // k < d ends the copy before it runs past a - 1. When d exceeds a, the unsigned difference
        // wraps, but the remainder is still right because the ring size is a power of two: a = 5
        // and d = 10 give 4091.
        for (unsigned k = 0; k < length && k < d; ++k) ring[(a - d + k) % archive::kRingSize] = lookAhead[k];
    }
}

TEST_F(CodecTest, FindMatchAgreesWithReferenceOnAnyRing) {
    std::mt19937 random(2024);
    archive::RingBuffer ring{};
    const unsigned edgePositions[] = {0, 1, 17, 18, 4077, 4078, 4095};
    for (int round = 0; round < 6000; ++round) {
        // Lengths 0 to 23 cover an empty look-ahead, input that ends before the longest match of
        // 18, and input that goes beyond it.
        const std::size_t remaining = random() % 24;
        Bytes lookAhead(remaining);
        const unsigned alphabet = 1 + random() % 5;
        for (auto& b : lookAhead) b = std::uint8_t(random() % alphabet);
        // Every fourth round uses a position beside the wrap, the default start or the match
        // length, which random choice would rarely hit.
        const unsigned a = round % 4 == 0 ? edgePositions[random() % 7] : unsigned(random() % archive::kRingSize);
        fillRing(ring, random, lookAhead, a);
        const archive::Match expected = reference::findMatch(lookAhead.data(), remaining, ring, a);
        const archive::Match actual = archive::findMatch(lookAhead.data(), remaining, ring, a);
        ASSERT_EQ(actual.length, expected.length) << "round " << round;
        // Position is compared even when no match is found, so the finder must return the
        // reference's value there too.
        ASSERT_EQ(actual.position, expected.position) << "round " << round;
    }
}

struct EncoderInput {
    std::string name;
    Bytes plain;
};

std::vector<EncoderInput> encoderInputs() {
    std::vector<EncoderInput> inputs;
    std::mt19937 random(99);
    // 19 is one more than the longest match, while 5000 and 9000 exceed the ring, so the write
    // position wraps and old bytes are overwritten.
    for (std::size_t size : {19u, 40u, 1000u, 5000u, 9000u}) {
        Bytes uniform(size);
        for (auto& b : uniform) b = std::uint8_t(random());
        inputs.push_back({"uniform " + std::to_string(size), uniform});
        Bytes small(size);
        for (auto& b : small) b = std::uint8_t(random() % 3);
        inputs.push_back({"three symbols " + std::to_string(size), small});
    }
    Bytes runs;
    while (runs.size() < 12000) runs.insert(runs.end(), 1 + random() % 70, std::uint8_t(random() % 4 == 0 ? random() : 0));
    inputs.push_back({"runs", runs});
    std::string text;
    while (text.size() < 7000) text += "abcabcabd" + std::to_string(random() % 50) + "xyzxyz";
    inputs.push_back({"repetitive text", bytesOf(text)});
    inputs.push_back({"all zeros", Bytes(6000, 0)});
    for (std::size_t count : {0u, 1u, 7u, 60u, 500u}) {
        for (std::uint32_t seed : {1u, 2u}) {
            inputs.push_back({"table " + std::to_string(count) + " seed " + std::to_string(seed),
                              reference::makeTableImage(count, seed)});
        }
    }
    return inputs;
}

// These catch any change in which copy the finder picks: production and reference
// blocks must agree byte for byte, and so must the ring each leaves behind (stored
// tables rely on it).
TEST_F(CodecTest, EncodersMatchReferenceByteForByte) {
    const std::uint16_t starts[] = {4078, 0, 7, 2048, 4095};
    const std::vector<EncoderInput> inputs = encoderInputs();
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const EncoderInput& input = inputs[k];
        SCOPED_TRACE(input.name);
        CodecSettings& settings = codecSettings();
        // The starts repeat every five inputs and the masks every two, so the 23 inputs meet all
        // ten combinations.
        settings.EncodeRingStart = starts[k % 5];
        settings.masks = k % 2 ? archive::MaskCodes{0x0BADF00Du, 0xDEADBEEFu} : archive::MaskCodes{};

        archive::RingBuffer referenceRing;
        // The two rings begin with different fillings. They can only end up equal if each encoder
        // sets every position itself, even for a 19-byte input.
        referenceRing.fill(0x77);
        const Bytes expected = reference::encodeLzss(input.plain.data(), input.plain.size(), settings, referenceRing);
        ringBuffer().fill(0x66);
        EXPECT_EQ(encodeLzss(input.plain), expected);
        EXPECT_TRUE(ringBuffer() == referenceRing) << "ring left differently";

        EXPECT_EQ(encodeLiteral(input.plain), reference::encodeLiteral(input.plain.data(), input.plain.size(), settings));
    }
}

TEST_F(CodecTest, RealisticTablesRoundTrip) {
    for (std::size_t count : {0u, 3u, 300u}) {
        SCOPED_TRACE(count);
        const Bytes table = reference::makeTableImage(count, 5);
        // BodyCode's low byte 0x98 has bit 0 clear, so masking leaves bit 0 of the first flag byte
        // as it was. The flag check below reads the masked block and needs a code with this
        // property.
        codecSettings().masks = {0x13572468u, 0xFEDCBA98u};
        const Bytes block = encodeLzss(table);
        EXPECT_EQ(block[4] & 1, 0) << "a table begins with 18 zero bytes: the zero-start match";
        EXPECT_LT(block.size(), table.size() / 2);
        EXPECT_EQ(codec_.plainLength(block.data()), table.size());
        const Bytes decoded = decode(block, table.size() + 256);
        // Up to three final body bytes decode still masked, so the last 256 bytes of the table are
        // left out of both the size check and the comparison.
        ASSERT_GE(decoded.size(), table.size() - 256);
        EXPECT_TRUE(std::equal(table.begin(), table.end() - 256, decoded.begin()));
    }
}

// ---- The decoder --------------------------------------------------------------------

struct DecodeCase {
    const char* name;
    Bytes block;
    Bytes expected;
};

TEST_F(CodecTest, DecoderStopsOnlyAtTheEndOfTheBlock) {
    // The length word differs from the decoded size in every row, so a decoder that stopped by it
    // would fail. In the cut-match row, 0xFD marks a literal and then a match with only one byte
    // left, which yields nothing.
    const DecodeCase cases[] = {
        {"length word only", {0x05, 0, 0, 0}, {}},
        {"flag byte only", {0x05, 0, 0, 0, 0xFF}, {}},
        {"flag byte of matches only", {0x05, 0, 0, 0, 0x00}, {}},
        {"match missing its second byte", {0x05, 0, 0, 0, 0x00, 0xEE}, {}},
        {"literal then a cut match", {0x05, 0, 0, 0, 0xFD, 0x41, 0xEE}, bytesOf("A")},
        {"more bytes than the length word says", {0x01, 0, 0, 0, 0xFF, 0x41, 0x42, 0x43}, bytesOf("ABC")},
        {"second group", {0, 0, 0, 0, 0xFF, '1', '2', '3', '4', '5', '6', '7', '8', 0xFF, '9'}, bytesOf("123456789")},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool overflow = true;
        EXPECT_EQ(decode(c.block, 512, &overflow), c.expected);
        EXPECT_FALSE(overflow);
    }
}

TEST_F(CodecTest, DecoderAgreesWithReferenceOnArbitraryBlocks) {
    std::mt19937 random(31337);
    for (int round = 0; round < 300; ++round) {
        // Every third round has a zero BodyCode, so arbitrary bytes are also decoded without body
        // masking.
        codecSettings().masks = {std::uint32_t(random()), round % 3 ? std::uint32_t(random()) : 0};
        codecSettings().DecodeRingStart = std::uint16_t(random() % archive::kRingSize);
        Bytes block(4 + random() % 400);
        for (auto& b : block) b = std::uint8_t(random());
        archive::RingBuffer start;
        for (auto& b : start) b = std::uint8_t(random());
        archive::RingBuffer referenceRing = start;
        // The reference runs first because its output size becomes the capacity for the codec,
        // making every round an exact fit that must not report overflow. Both decoders start from
        // the same random ring, since matches may read positions not yet written.
        const Bytes expected = reference::decodeBlock(block, codecSettings(), referenceRing);
        ringBuffer() = start;
        bool overflow = true;
        ASSERT_EQ(decode(block, expected.size(), &overflow), expected) << "round " << round;
        EXPECT_FALSE(overflow);
        ASSERT_TRUE(ringBuffer() == referenceRing) << "round " << round;
    }
}

TEST_F(CodecTest, DecoderClearsOnlyTheRingBelowItsStart) {
    for (std::uint16_t start : {0, 1, 2000, 4078, 4095}) {
        SCOPED_TRACE(start);
        codecSettings().DecodeRingStart = start;
        ringBuffer().fill(0x5A);
        // A lone flag byte yields no output, so any change to the ring comes from the decoder's
        // preparation. Start 0 must clear nothing, and 4095 must spare only the last position.
        decode({0, 0, 0, 0, 0xFF}, 16);
        for (unsigned k = 0; k < archive::kRingSize; ++k)
            ASSERT_EQ(ringBuffer()[k], k < start ? 0 : 0x5A) << "ring position " << k;
    }
}

// A stream whose first match points into the upper part of the ring reads what the
// previous codec call left there: after encoding, positions 4078.. hold the input's
// first bytes.
TEST_F(CodecTest, DecoderReadsTheRingLeftByThePreviousEncode) {
    Bytes plain = bytesOf("The quick brown fox jumps over the lazy dog, again and again.");
    // The block is dropped; the call is made for the ring it leaves. The text is long enough to
    // wrap, so positions 0 to 17 hold letters until the decoder clears them.
    encodeLzss(plain);
    // The first match reads and writes the same positions, 4078 to 4095, and so leaves them
    // unchanged. Writing then wraps to 0, where the second match finds the cleared bytes.
    const Bytes block = {18, 0, 0, 0, 0xFC, 0xEE, 0xFF, 0x00, 0x0F};  // match 4078 len 18, match 0 len 18
    Bytes expected(plain.begin(), plain.begin() + 18);
    expected.insert(expected.end(), 18, 0);  // positions 0.. were cleared
    EXPECT_EQ(decode(block, 64), expected);
}

struct OverflowCase {
    const char* name;
    Bytes plain;
    bool lzss;
    std::size_t capacity;
    bool overflow;
};

TEST_F(CodecTest, DecoderReportsOverflowAndStopsAtCapacity) {
    // Forty zeros open with the 18-byte zero-start match, so a capacity of 10 falls inside a
    // single item and the decoder must deliver part of it.
    Bytes zeros(40, 0);
    const Bytes letters = bytesOf("ABCDEFGHIJ");
    const OverflowCase cases[] = {
        {"literals, exact fit", letters, false, 10, false},
        {"literals, one short", letters, false, 9, true},
        {"literals, no room", letters, false, 0, true},
        {"match crossing the capacity", zeros, true, 10, true},
        {"matches, exact fit", zeros, true, 40, false},
    };
    for (const OverflowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes block = c.lzss ? encodeLzss(c.plain) : encodeLiteral(c.plain);
        bool overflow = !c.overflow;
        const Bytes decoded = decode(block, c.capacity, &overflow);
        EXPECT_EQ(overflow, c.overflow);
        // On overflow the bytes that fitted are still returned, and they must be the beginning of
        // the plain data.
        ASSERT_EQ(decoded.size(), std::min(c.capacity, c.plain.size()));
        EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), c.plain.begin()));
    }
}

}  // namespace

// The block decoded a piece at a time gives what the whole block gives: the same
// bytes, count and overflow, the same ring afterwards; and what it counts as described
// is what the stream's items describe with every byte unmasked as the encoders mask
// it. Random streams (masked, with partial final words), valid blocks cut anywhere,
// outputs too small, and pieces of every size from one byte up.
TEST(BlockStreamDecoderTest, DecodesPieceByPieceAsTheWholeBlockDecodes) {
    std::mt19937 random(20270104);
    archive::CodecSettings settings;
    settings.masks = {0x12345678u, 0x9ABCDEF1u};
    settings.DecodeRingStart = 4078;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> block;
        if (round % 3 == 0) {
            // A valid block, cut at some length.
            std::vector<std::uint8_t> plain(std::size_t(random() % 5000 + 20));
            for (std::uint8_t& b : plain) b = std::uint8_t(random() % 7);
            archive::Codec encoder(settings);
            block.resize(archive::lzssEncodeBound(plain.size()));
            block.resize(encoder.encodeLzss(plain.data(), plain.size(), block.data()));
            if (round % 2) block.resize(std::size_t(random() % block.size()));
        } else {
            block.resize(std::size_t(random() % 3000));
            for (std::uint8_t& b : block) b = std::uint8_t(random());
        }
        const std::size_t capacity = std::size_t(random() % 8000);
        archive::Codec whole(settings);
        archive::Codec pieces(settings);
        // Both start from the same leftover ring.
        for (std::size_t i = 0; i < archive::kRingSize; ++i) whole.ring()[i] = pieces.ring()[i] = std::uint8_t(random());
        std::vector<std::uint8_t> copy = block;
        std::vector<std::uint8_t> expected(capacity + 1, 0xAA);
        const archive::DecodeResult want = whole.decodeBlock(copy.data(), copy.size(), expected.data(), capacity);

        std::vector<std::uint8_t> got(capacity + 1, 0xAA);
        archive::BlockStreamDecoder decoder(pieces, block.size(), got.data(), capacity);
        const std::size_t pieceSize = std::size_t(random() % 64 + 1);
        for (std::size_t at = 0; at < block.size(); at += pieceSize)
            decoder.feed(block.data() + at, std::min(pieceSize, block.size() - at));
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(decoder.result().produced, want.produced);
        EXPECT_EQ(decoder.result().overflow, want.overflow);
        EXPECT_EQ(got, expected);
        EXPECT_TRUE(pieces.ring() == whole.ring());
        if (round % 3 == 0 && round % 2 == 0 && block.size() >= 4) {
            EXPECT_EQ(decoder.described(), whole.plainLength(block.data()));
        }
    }
}
