#include "fuzz_targets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "archive/codec.h"
#include "archive/failure.h"
#include "archive/table.h"
#include "archive/table_file.h"
#include "oracle.h"

namespace fuzzing {

archive::Codec& codec() {
    static archive::Codec fuzzCodec;
    return fuzzCodec;
}

namespace {

[[noreturn]] void fail(const char* what, int line) {
    std::fprintf(stderr, "fuzz check failed (fuzz_targets.cpp:%d): %s\n", line, what);
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(condition)                          \
    do {                                               \
        if (!(condition)) fail(#condition, __LINE__);  \
    } while (0)

// Outputs up to this size are encoded again in the decoder target, and compared with
// the reference encoders up to the smaller size: the reference match finder tries
// every distance for every byte, so larger inputs would slow the fuzzer down without
// reaching code that small ones do not reach.
constexpr std::size_t kRoundTripLimit = 256;
constexpr std::size_t kReferenceEncodeLimit = 64;
// Loaded tables up to this many plain bytes are written back with both encoders.
constexpr std::size_t kTableRoundTripLimit = 64 * 1024;

constexpr std::size_t kStagedField = 12;
constexpr std::size_t kNameField = 16;

std::uint32_t le32(const std::uint8_t* p) { return archive::readLe32(p); }

void clearRing() { fuzzing::codec().ring().fill(0); }

// A heap buffer of exactly `size` bytes, so that AddressSanitizer reports the first
// byte written past it.
std::unique_ptr<std::uint8_t[]> exactBuffer(std::size_t size) {
    return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[size == 0 ? 1 : size]());
}

// What loading these bytes must give, worked out with the reference decoder and the
// loader's documented rules: nullopt when the file is to be refused, otherwise the
// decoded block (plain length + 256 bytes, the records' staged-file fields zero).
std::optional<std::vector<std::uint8_t>> expectedTable(const std::uint8_t* data, std::size_t size,
                                                       const archive::CodecSettings& settings) {
    if (size < 4) return std::nullopt;
    const std::uint32_t plain = le32(data) ^ settings.masks.LengthCode;
    if (plain < archive::kBucketAreaSize) return std::nullopt;
    if (plain > archive::maxPlainLength(size - 4)) return std::nullopt;
    {
        // A stream that describes fewer bytes than its length word (a file cut short) is
        // refused. What it describes: the stream decoded with its last partial word
        // unmasked too, as the encoders masked it.
        std::vector<std::uint8_t> whole(data, data + size);
        const std::size_t tail = 4 + (size - 4) / 4 * 4;
        for (std::size_t k = tail; k < size; ++k) whole[k] ^= std::uint8_t(settings.masks.BodyCode >> (8 * (k - tail)));
        archive::RingBuffer scratch{};
        if (oracle::decode(whole.data(), size, settings, scratch).size() < plain) return std::nullopt;
    }

    archive::RingBuffer ring{};
    std::vector<std::uint8_t> plainBytes = oracle::decode(data, size, settings, ring);
    // The bound the loader refuses length words by must hold for every stream (the
    // decoder target checks it for every input).
    FUZZ_CHECK(plainBytes.size() <= archive::maxPlainLength(size - 4));
    if (plainBytes.size() > std::size_t(plain) + archive::kSlackBytes) return std::nullopt;
    plainBytes.resize(std::size_t(plain) + archive::kSlackBytes, 0);

    std::uint64_t entries = 0;
    for (int slot = 0; slot < 256; ++slot) entries += le32(plainBytes.data() + 8 * slot + 4);
    if (archive::kBucketAreaSize + archive::kRecordSize * entries > plain) return std::nullopt;
    for (std::uint64_t i = 0; i < entries; ++i) {
        std::uint8_t* field = plainBytes.data() + archive::kBucketAreaSize + archive::kRecordSize * i + kStagedField;
        std::fill(field, field + 4, std::uint8_t(0));
    }
    return plainBytes;
}

using RecordKey = std::tuple<std::string, std::uint32_t, std::uint32_t>;

// A loaded table read back entry by entry, then sorted and grown on a copy.
void walkTable(const archive::TableImage& table) {
    const std::uint64_t count = table.entryCount();
    const std::vector<std::uint8_t>& block = table.block();
    FUZZ_CHECK(table.used() == archive::kBucketAreaSize + archive::kRecordSize * count);
    FUZZ_CHECK(table.capacity() == table.used());
    FUZZ_CHECK(block.size() >= std::size_t(table.used()) + archive::kSlackBytes);
    FUZZ_CHECK(!table.hasStagedFiles());

    std::vector<RecordKey> records;
    std::uint32_t smallestOffset = 0xFFFFFFFFu;
    for (int i = 0; i < int(count); ++i) {
        const std::uint8_t* record = block.data() + archive::kBucketAreaSize + archive::kRecordSize * std::size_t(i);
        const std::string name = table.name(i);
        FUZZ_CHECK(name.size() <= archive::kNameFieldSize);
        FUZZ_CHECK(name.find('\0') == std::string::npos);
        FUZZ_CHECK(std::memcmp(name.data(), record + kNameField, name.size()) == 0);
        FUZZ_CHECK(name.size() == archive::kNameFieldSize || record[kNameField + name.size()] == 0);
        FUZZ_CHECK(table.packOffset(i) == le32(record + 4));
        FUZZ_CHECK(table.storedLength(i) == le32(record + 8));
        FUZZ_CHECK(le32(record + kStagedField) == 0);
        FUZZ_CHECK(table.stagedPath(i).empty());
        smallestOffset = std::min(smallestOffset, table.packOffset(i));
        if (!name.empty()) {
            const int found = table.findByName(name);
            FUZZ_CHECK(found >= 0 && found <= i);
            FUZZ_CHECK(table.name(found) == name);
            records.emplace_back(name, table.packOffset(i), table.storedLength(i));
        }
    }
    FUZZ_CHECK(table.minPackOffset() == (count == 0 ? 0u : smallestOffset));
    // A name longer than any name field is never found.
    FUZZ_CHECK(table.findByName(std::string(archive::kNameFieldSize + 1, 'a')) == -1);

    // Sorting a copy: the records with a name, in byte order, each with its own
    // offset and length; the bucket slots recomputed from the names.
    archive::TableImage sorted = table;
    sorted.sortAndReindex();
    const std::uint64_t removed = count - records.size();
    FUZZ_CHECK(sorted.entryCount() == records.size());
    sorted.releaseRemoved(std::uint32_t(removed));
    FUZZ_CHECK(sorted.used() == archive::kBucketAreaSize + archive::kRecordSize * records.size());
    std::sort(records.begin(), records.end());
    std::vector<RecordKey> after;
    for (int i = 0; i < int(records.size()); ++i) {
        if (i > 0) {
            const std::uint8_t* base = sorted.block().data() + archive::kBucketAreaSize + kNameField;
            FUZZ_CHECK(archive::TableImage::compareNames(base + archive::kRecordSize * std::size_t(i - 1),
                                                         base + archive::kRecordSize * std::size_t(i)) <= 0);
        }
        after.emplace_back(sorted.name(i), sorted.packOffset(i), sorted.storedLength(i));
    }
    std::sort(after.begin(), after.end());
    FUZZ_CHECK(after == records);
    std::uint32_t running = 0;
    for (int slot = 0; slot < 256; ++slot) {
        const std::uint32_t expected = std::uint32_t(std::count_if(
            records.begin(), records.end(),
            [slot](const RecordKey& r) { return std::uint8_t(std::get<0>(r)[0]) == slot; }));
        FUZZ_CHECK(le32(sorted.block().data() + 8 * slot) == running);
        FUZZ_CHECK(le32(sorted.block().data() + 8 * slot + 4) == expected);
        running += archive::kRecordSize * expected;
    }

    // One more member, as staging adds it: it is found after the next sort.
    FUZZ_CHECK(sorted.grow());
    const std::string newName = "\x82\xa0" "fuzz.bmp";
    const int added = sorted.append(newName);
    sorted.setStagedPath(added, "Te00000.$$$");
    sorted.sortAndReindex();
    const int found = sorted.findByName(newName);
    FUZZ_CHECK(found >= 0);
    FUZZ_CHECK(sorted.entryCount() == records.size() + 1);
    bool stagedFound = false;
    for (int i = 0; i < int(sorted.entryCount()); ++i)
        if (sorted.stagedPath(i) == "Te00000.$$$") stagedFound = sorted.name(i) == newName;
    FUZZ_CHECK(stagedFound);
}

// The table written back with both encoders (as a save writes it) loads again with
// the same used bytes.
void writeAndLoadAgain(const archive::TableImage& table) {
    const std::size_t plain = std::size_t(table.used()) + archive::kSlackBytes;
    if (plain > kTableRoundTripLimit) return;
    for (const bool lzss : {true, false}) {
        const std::size_t bound = lzss ? archive::lzssEncodeBound(plain) : archive::literalEncodeBound(plain);
        std::unique_ptr<std::uint8_t[]> encoded = exactBuffer(bound);
        const std::size_t size = lzss ? fuzzing::codec().encodeLzss(table.block().data(), plain, encoded.get())
                                      : fuzzing::codec().encodeLiteral(table.block().data(), plain, encoded.get());
        FUZZ_CHECK(size + 3 <= bound);
        clearRing();
        const archive::LoadResult again =
            archive::loadTableFromBytes(std::vector<std::uint8_t>(encoded.get(), encoded.get() + size), fuzzing::codec());
        FUZZ_CHECK(!again.failure);
        FUZZ_CHECK(again.table.entryCount() == table.entryCount());
        FUZZ_CHECK(std::equal(table.block().begin(), table.block().begin() + table.used(), again.table.block().begin()));
    }
}

bool loadOneVariant(const std::uint8_t* data, std::size_t size, const archive::CodecSettings& settings,
                    bool writeAgain) {
    fuzzing::codec().settings() = settings;
    const std::optional<std::vector<std::uint8_t>> expected = expectedTable(data, size, settings);
    clearRing();
    const archive::LoadResult loaded = archive::loadTableFromBytes(std::vector<std::uint8_t>(data, data + size), fuzzing::codec());
    if (loaded.failure) {
        FUZZ_CHECK(!expected);
        FUZZ_CHECK(loaded.failure->code == archive::ErrorCode::TableRead);
        FUZZ_CHECK(loaded.failure->operation == archive::Operation::OpenFile);
        return false;
    }
    FUZZ_CHECK(expected.has_value());
    FUZZ_CHECK(loaded.table.block() == *expected);
    walkTable(loaded.table);
    if (writeAgain) writeAndLoadAgain(loaded.table);
    return true;
}

// Encodes `plain` with both encoders, compares each block with the reference
// encoder's, and decodes it again.
void roundTrip(const std::vector<std::uint8_t>& plain, const archive::CodecSettings& settings) {
    const std::size_t n = plain.size();
    for (const bool lzss : {true, false}) {
        const std::size_t bound = lzss ? archive::lzssEncodeBound(n) : archive::literalEncodeBound(n);
        std::unique_ptr<std::uint8_t[]> encoded = exactBuffer(bound);
        const std::size_t size = lzss ? fuzzing::codec().encodeLzss(plain.data(), n, encoded.get())
                                      : fuzzing::codec().encodeLiteral(plain.data(), n, encoded.get());
        FUZZ_CHECK(size + 3 <= bound);
        if (n <= kReferenceEncodeLimit) {
            archive::RingBuffer ring{};
            const std::vector<std::uint8_t> reference = lzss ? oracle::encodeLzss(plain.data(), n, settings, ring)
                                                             : oracle::encodeLiteral(plain.data(), n, settings);
            FUZZ_CHECK(reference.size() == size);
            FUZZ_CHECK(std::equal(reference.begin(), reference.end(), encoded.get()));
            if (lzss) FUZZ_CHECK(ring == fuzzing::codec().ring());
        }

        // The decoder leaves a final partial word masked: with a body code and a body
        // that is not whole words, the last items do not come back.
        if (settings.masks.BodyCode != 0 && (size - 4) % 4 != 0) continue;
        clearRing();
        std::unique_ptr<std::uint8_t[]> decoded = exactBuffer(n);
        const archive::DecodeResult result = fuzzing::codec().decodeBlock(encoded.get(), size, decoded.get(), n);
        FUZZ_CHECK(!result.overflow);
        FUZZ_CHECK(result.produced == n);
        FUZZ_CHECK(std::equal(plain.begin(), plain.end(), decoded.get()));
    }
}

void decodeOneVariant(const std::uint8_t* data, std::size_t size, const archive::CodecSettings& settings,
                      bool encodeAgain) {
    fuzzing::codec().settings() = settings;
    std::vector<std::uint8_t> block(data, data + size);
    if (size < 4) {
        clearRing();
        fuzzing::codec().ring()[0] = 0xA5;  // a short block leaves the ring alone
        const archive::DecodeResult result = fuzzing::codec().decodeBlock(block.data(), size, nullptr, 0);
        FUZZ_CHECK(result.produced == 0 && !result.overflow);
        FUZZ_CHECK(fuzzing::codec().ring()[0] == 0xA5);
        FUZZ_CHECK(std::equal(block.begin(), block.end(), data));
        return;
    }
    // The loader's buffer: plain length + 256 bytes, where the plain length is capped
    // by what the stream can describe (the loader refuses larger ones outright).
    const std::uint64_t plain = std::min<std::uint64_t>(fuzzing::codec().plainLength(data), archive::maxPlainLength(size - 4));
    const std::size_t capacity = std::size_t(plain) + archive::kSlackBytes;
    std::unique_ptr<std::uint8_t[]> out = exactBuffer(capacity);

    archive::RingBuffer referenceRing{};
    const std::vector<std::uint8_t> expected = oracle::decode(block.data(), size, settings, referenceRing);
    FUZZ_CHECK(expected.size() <= archive::maxPlainLength(size - 4));

    clearRing();
    const archive::DecodeResult result = fuzzing::codec().decodeBlock(block.data(), size, out.get(), capacity);
    FUZZ_CHECK(result.produced <= capacity);
    if (expected.size() <= capacity) {
        FUZZ_CHECK(!result.overflow);
        FUZZ_CHECK(result.produced == expected.size());
        FUZZ_CHECK(fuzzing::codec().ring() == referenceRing);
    } else {
        FUZZ_CHECK(result.overflow);
        FUZZ_CHECK(result.produced == capacity);
    }
    FUZZ_CHECK(std::equal(out.get(), out.get() + result.produced, expected.begin()));

    // The block is unmasked in place: whole words only, the length word untouched.
    std::vector<std::uint8_t> unmasked(data, data + size);
    oracle::maskBody(unmasked.data() + 4, size - 4, settings.masks.BodyCode);
    FUZZ_CHECK(block == unmasked);

    if (encodeAgain && !result.overflow && result.produced <= kRoundTripLimit)
        roundTrip(std::vector<std::uint8_t>(out.get(), out.get() + result.produced), settings);
}

}  // namespace

const std::vector<archive::CodecSettings>& settingsVariants() {
    static const std::vector<archive::CodecSettings> variants = [] {
        std::vector<archive::CodecSettings> v(3);
        v[1].masks.LengthCode = 0x9E3779B9u;
        v[1].masks.BodyCode = 0x7F4A7C15u;
        v[2].masks.LengthCode = 0x0BADF00Du;
        v[2].masks.BodyCode = 0xC0DE5EEDu;
        v[2].DecodeRingStart = 5;
        v[2].EncodeRingStart = 5;
        return v;
    }();
    return variants;
}

bool tableLoadTarget(const std::uint8_t* data, std::size_t size) {
    // Writing a table back costs more than loading it: one variant per input does it,
    // chosen by the input's size so that every variant gets its share.
    const std::vector<archive::CodecSettings>& variants = settingsVariants();
    bool loaded = false;
    for (std::size_t v = 0; v < variants.size(); ++v)
        loaded |= loadOneVariant(data, size, variants[v], v == size % variants.size());
    return loaded;
}

void decodeTarget(const std::uint8_t* data, std::size_t size) {
    // Encoding again costs more than decoding: one variant per input does it, chosen
    // by the input's size so that every variant gets its share.
    const std::vector<archive::CodecSettings>& variants = settingsVariants();
    for (std::size_t v = 0; v < variants.size(); ++v) decodeOneVariant(data, size, variants[v], v == size % variants.size());
}

}  // namespace fuzzing
