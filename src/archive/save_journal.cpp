/*
 * Writes and reads the text of a save's journal and takes the fingerprints it records. One digest
 * serves both the file contents and the check that ends a commit line. The writing and parsing
 * helpers mirror each other, so a change to a field's form must be made on both sides. Nothing
 * here writes a file: the journal's lines are returned as strings, and readJournal takes text
 * already loaded.
 */
#include "archive/save_journal.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/locked_file.h"

namespace archive {
namespace {

constexpr char kFirstLine[] = "MoraPack save journal 1\n";
// Files up to this size are read whole for their fingerprint; larger ones in spans.
constexpr std::uint64_t kWholeLimit = std::uint64_t(8) << 20;
// 64 spans of 16 KiB make 1 MiB read from a large file, whatever its size.
constexpr std::uint64_t kSpanCount = 64;
constexpr std::uint64_t kSpanBytes = 16 << 10;

// FNV-1a, 64 bits: a checksum against damage and mix-ups, not against an adversary.
class Digest {
public:
    // Adding data in parts gives the same value as adding it in one go; the order of the bytes
    // counts.
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value_ ^= bytes[i];
            value_ *= 0x100000001B3ull;
        }
    }
    void add(const std::string& bytes) { add(bytes.data(), bytes.size()); }
    // The number goes in as eight bytes, lowest first, so the digest does not depend on the
    // machine's byte order.
    void add(std::uint64_t number) {
        unsigned char bytes[8];
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(number >> (8 * i));
        add(bytes, sizeof bytes);
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xCBF29CE484222325ull;
};

// Padded to 16 digits, the one length parseHexNumber accepts; the 17th character is the
// terminating zero.
std::string hexNumber(std::uint64_t number) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(number));
    return text;
}

// In hexadecimal a name with blanks or newlines cannot split a field or a line.
std::string hexBytes(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Takes only lower-case digits, as hexNumber writes them. `number` may hold a partial value after
// a failure.
bool parseHexNumber(const std::string& text, std::uint64_t& number) {
    if (text.size() != 16) return false;
    number = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else return false;
        number = number << 4 | std::uint64_t(digit);
    }
    return true;
}

// Empty text succeeds with empty bytes, so callers that need a name test for that themselves.
bool parseHexBytes(const std::string& text, std::string& bytes) {
    if (text.size() % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        std::uint64_t pair = 0;
        // Each pair is padded to the 16 digits parseHexNumber wants: "2e" becomes fourteen zeros
        // and "2e", which gives byte 0x2E.
        if (!parseHexNumber(std::string(14, '0') + text.substr(i, 2), pair)) return false;
        bytes += char(pair);
    }
    return true;
}

bool parseDecimal(const std::string& text, std::uint64_t& number) {
    // Nineteen nines still fit in 64 unsigned bits, so the loop below cannot overflow.
    if (text.empty() || text.size() > 19) return false;
    number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + std::uint64_t(c - '0');
    }
    return true;
}

// Two blanks in a row give an empty field, which throws off the count readCommit insists on.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = line.find(' ', start);
        result.push_back(line.substr(start, blank - start));
        if (blank == std::string::npos) return result;
        start = blank + 1;
    }
}

// The commit line up to its check, whose digest the check is.
std::string commitFields(const JournalCommit& commit) {
    // "-" keeps the number of fields the same without a pack, and cannot be mistaken for a name
    // because it is not hexadecimal.
    return "commit " + std::to_string(commit.table.size) + " " + hexNumber(commit.table.digest) + " " +
           (commit.packName.empty() ? std::string("-") : hexBytes(commit.packName)) + " " +
           std::to_string(commit.pack.size) + " " + hexNumber(commit.pack.digest);
}

std::uint64_t checkOf(const std::string& text) {
    Digest digest;
    digest.add(text);
    return digest.value();
}

std::optional<JournalCommit> readCommit(const std::string& line) {
    const std::vector<std::string> parts = fields(line);
    // Eight parts: the word, two for the table, three for the pack, "check" and its value.
    if (parts.size() != 8 || parts[0] != "commit") return std::nullopt;
    JournalCommit commit;
    std::uint64_t check = 0;
    if (!parseDecimal(parts[1], commit.table.size) || !parseHexNumber(parts[2], commit.table.digest) ||
        (parts[3] != "-" && (!parseHexBytes(parts[3], commit.packName) || commit.packName.empty())) ||
        !parseDecimal(parts[4], commit.pack.size) || !parseHexNumber(parts[5], commit.pack.digest) ||
        !parseHexNumber(parts[7], check) || parts[6] != "check")
        return std::nullopt;
    // The check is taken over the line built again from the parsed values, so it vouches for what
    // was understood, not just for the characters read.
    if (checkOf(commitFields(commit)) != check) return std::nullopt;
    return commit;
}

}  // namespace

std::optional<Fingerprint> fingerprintOf(const std::string& path, int& error) {
    error = 0;
    Fingerprint fingerprint;
    Digest digest;
    std::string bytes;
    std::uint64_t size = 0;
    // The size first; each span read below must see the same size, or the file changed
    // while it was read.
    if ((error = platform::readSpanUnlocked(path, 0, 0, bytes, size)) != 0) return std::nullopt;
    fingerprint.size = size;
    digest.add(size);
    const bool whole = size <= kWholeLimit;
    const std::uint64_t spans = whole ? 1 : kSpanCount;
    const std::uint64_t spanBytes = whole ? size : kSpanBytes;
    for (std::uint64_t i = 0; i < spans; ++i) {
        // Spreads the spans so that the first starts at 0 and the last ends at the file's end. For
        // 10 MiB, span 1 starts at 10,469,376 / 63 = 166,180 and span 63 at 10,469,376. A whole
        // file skips the division, where spans - 1 would be zero.
        const std::uint64_t offset = whole ? 0 : i * (size - spanBytes) / (spans - 1);
        std::uint64_t seen = 0;
        if ((error = platform::readSpanUnlocked(path, offset, std::size_t(spanBytes), bytes, seen)) != 0)
            return std::nullopt;
        // An empty file passes with zero bytes read. A changed size or a short span is reported as
        // EAGAIN, since the read itself gave no error.
        if (seen != size || bytes.size() != spanBytes) {
            error = EAGAIN;
            return std::nullopt;
        }
        // The offset ties each span to its place in the file.
        digest.add(offset);
        digest.add(bytes);
    }
    fingerprint.digest = digest.value();
    return fingerprint;
}

std::string journalBeginning(const std::string& tableName) {
    return std::string(kFirstLine) + "table " + hexBytes(tableName) + "\n";
}

std::string journalCommitLine(const JournalCommit& commit) {
    const std::string text = commitFields(commit);
    return text + " check " + hexNumber(checkOf(text)) + "\n";
}

// Returns early with `begun` false when the first two lines are not whole; tableName may be partly
// filled then and means nothing. A bad commit line leaves `begun` true and `commit` empty.
Journal readJournal(const std::string& text) {
    Journal journal;
    const std::string first = kFirstLine;
    if (text.compare(0, first.size(), first) != 0) return journal;
    const std::size_t tableEnd = text.find('\n', first.size());
    if (tableEnd == std::string::npos) return journal;
    const std::string tableLine = text.substr(first.size(), tableEnd - first.size());
    if (tableLine.compare(0, 6, "table ") != 0 || !parseHexBytes(tableLine.substr(6), journal.tableName) ||
        journal.tableName.empty())
        return journal;
    journal.begun = true;
    // The commit line counts only when it is whole, to its newline, and nothing follows.
    const std::size_t commitStart = tableEnd + 1;
    const std::size_t commitEnd = text.find('\n', commitStart);
    // The newline must be the last character of the text, so a second commit line or stray bytes
    // after the first void it.
    if (commitEnd != std::string::npos && commitEnd + 1 == text.size())
        journal.commit = readCommit(text.substr(commitStart, commitEnd - commitStart));
    return journal;
}

}  // namespace archive
