/*
 * Turns a save's journal into text and back: a header line naming the format, a beginning line
 * with what the save starts from, and a commit line with what it ends in. journalBeginning and
 * journalCommitLine build the current format, sealing each line with a digest of its fields, and
 * readJournal takes either format apart. The text may stop anywhere, so reading sorts it by how
 * far it got and tells a line cut short from one that is whole but wrong. The earlier format is
 * only read; its fingerprints are compared with a file's bytes by the two earlierPrintMatches.
 */
#include "archive/save_journal.h"

#include <cerrno>
#include <cstdio>
#include <vector>

namespace archive {
namespace {

// Both headers include their newline, and readers skip them with sizeof - 1 because sizeof counts
// the closing NUL too.
constexpr char kHeader[] = "MoraPack save journal 2\n";
constexpr char kEarlierHeader[] = "MoraPack save journal 1\n";
// Fingerprints of the earlier format cover every byte only up to this size.
constexpr std::uint64_t kEarlierWholeLimit = std::uint64_t(8) << 20;

// Always 16 digits, padded with zeros (255 gives "00000000000000ff"), since parseHexNumber takes
// no other length.
std::string hexNumber(std::uint64_t number) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(number));
    return text;
}

// Names are written as hex so that no space, colon or newline in one can split a field or a line:
// "a b" becomes "612062". The loop variable must be unsigned, or a byte from 0x80 up could index
// before the digits.
std::string hexBytes(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Only the lowercase letters that the writers use are digits here; "A" to "F" give -1 like any
// other character.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Sixteen digits fill the 64 bits exactly, so the shift never pushes a digit out. On failure
// `number` may hold part of the value.
bool parseHexNumber(const std::string& text, std::uint64_t& number) {
    if (text.size() != 16) return false;
    number = 0;
    for (char c : text) {
        const int digit = hexDigit(c);
        if (digit < 0) return false;
        number = number << 4 | std::uint64_t(digit);
    }
    return true;
}

// Empty text is refused: a missing name is written "-", which parseNameField handles before it
// comes here. `bytes` may be partly filled on failure.
bool parseHexBytes(const std::string& text, std::string& bytes) {
    if (text.empty() || text.size() % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes += char(high << 4 | low);
    }
    return true;
}

// A file name, or "-" for none.
std::string nameField(const std::string& name) { return name.empty() ? std::string("-") : hexBytes(name); }

bool parseNameField(const std::string& text, std::string& name) {
    if (text == "-") {
        name.clear();
        return true;
    }
    return parseHexBytes(text, name);
}

// Nineteen digits at most: 9999999999999999999 still fits in 64 bits, while twenty digits could
// overflow unnoticed.
bool parseDecimal(const std::string& text, std::uint64_t& number) {
    if (text.empty() || text.size() > 19) return false;
    number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + std::uint64_t(c - '0');
    }
    return true;
}

// The magnitude is read unsigned and held to INT64_MAX before the sign is put back, so neither the
// conversion nor the negation can overflow. A lone "-" fails, as parseDecimal refuses empty text.
bool parseSigned(const std::string& text, std::int64_t& number) {
    const bool negative = !text.empty() && text[0] == '-';
    std::uint64_t magnitude = 0;
    if (!parseDecimal(negative ? text.substr(1) : text, magnitude) || magnitude > std::uint64_t(INT64_MAX)) return false;
    number = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
    return true;
}

// Empty parts are kept, so "a::b" gives three parts and empty text gives one. The callers rely on
// this: a doubled or trailing separator changes the count and the line is refused.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        // For the last part `at` is npos, and substr cuts the oversized count down to the end of
        // the text.
        result.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return result;
        start = at + 1;
    }
}

// Size 10, written -5 and spans 255 give "v:10:-5:00000000000000ff". Colons part the values
// because spaces already part the fields of a line.
std::string stampField(const VersionStamp& stamp) {
    return "v:" + std::to_string(stamp.size) + ":" + std::to_string(stamp.written) + ":" + hexNumber(stamp.spans);
}

// The count and the "v" are checked before `stamp` is touched, but a later part that fails leaves
// the earlier ones filled in; use it only on true.
bool parseStamp(const std::string& text, VersionStamp& stamp) {
    const std::vector<std::string> parts = split(text, ':');
    return parts.size() == 4 && parts[0] == "v" && parseDecimal(parts[1], stamp.size) &&
           parseSigned(parts[2], stamp.written) && parseHexNumber(parts[3], stamp.spans);
}

std::string printField(const ContentPrint& print) {
    return "c:" + std::to_string(print.size) + ":" + hexNumber(print.digest);
}

bool parsePrint(const std::string& text, ContentPrint& print) {
    const std::vector<std::string> parts = split(text, ':');
    return parts.size() == 3 && parts[0] == "c" && parseDecimal(parts[1], print.size) &&
           parseHexNumber(parts[2], print.digest);
}

// Kinds other than Content and Stamp, Earlier among them, come out as "-". readCommit takes "-"
// only beside an empty pack name, so a commit that names a pack has to carry one of those two
// proofs.
std::string proofField(const PackProof& proof) {
    switch (proof.kind) {
    case PackProof::Kind::Content: return printField(proof.content);
    case PackProof::Kind::Stamp: return stampField(proof.stamp);
    default: return "-";
    }
}

// The leading "c" or "v" and the number of parts keep the two forms apart, so the order of the
// attempts does not matter.
bool parseProof(const std::string& text, PackProof& proof) {
    if (text == "-") {
        proof.kind = PackProof::Kind::None;
        return true;
    }
    if (parsePrint(text, proof.content)) {
        proof.kind = PackProof::Kind::Content;
        return true;
    }
    if (parseStamp(text, proof.stamp)) {
        proof.kind = PackProof::Kind::Stamp;
        return true;
    }
    return false;
}

// A line with its check: the digest of the line's fields before it.
std::string checkedLine(const std::string& fields) { return fields + " check " + hexNumber(digestOf(fields)) + "\n"; }

// The fields of a checked line (without its newline), or nothing when its check fails.
std::optional<std::vector<std::string>> checkedFields(const std::string& line) {
    // The 7 below is the length of " check ". The fields are split only once the digest over them
    // agrees, so the callers never look into a line whose check fails.
    const std::size_t at = line.rfind(" check ");
    if (at == std::string::npos) return std::nullopt;
    std::uint64_t check = 0;
    if (!parseHexNumber(line.substr(at + 7), check)) return std::nullopt;
    const std::string fields = line.substr(0, at);
    if (digestOf(fields) != check) return std::nullopt;
    return split(fields, ' ');
}

// Six fields: "begin", table name, plan, table stamp, pack name, pack stamp. journalBeginning
// writes them in the same order, so a change to one needs the same change in the other.
std::optional<JournalBegin> readBegin(const std::string& line) {
    const std::optional<std::vector<std::string>> parts = checkedFields(line);
    if (!parts || parts->size() != 6 || (*parts)[0] != "begin") return std::nullopt;
    JournalBegin begin;
    if (!parseHexBytes((*parts)[1], begin.tableName)) return std::nullopt;
    if ((*parts)[2] == "rebuild") begin.plan = SavePlan::Rebuild;
    else if ((*parts)[2] == "keep") begin.plan = SavePlan::KeepPack;
    else return std::nullopt;
    // "-" succeeds and leaves the stamp unset; false means malformed text. This keeps an absent
    // file apart from a damaged field.
    const auto readStamp = [](const std::string& text, std::optional<VersionStamp>& stamp) {
        if (text == "-") return true;
        VersionStamp read;
        if (!parseStamp(text, read)) return false;
        stamp = read;
        return true;
    };
    if (!readStamp((*parts)[3], begin.table) || !parseNameField((*parts)[4], begin.packName) ||
        !readStamp((*parts)[5], begin.pack))
        return std::nullopt;
    // A stamp belongs to a named pack, and a named pack has one.
    if (begin.packName.empty() != !begin.pack) return std::nullopt;
    return begin;
}

std::optional<JournalCommit> readCommit(const std::string& line) {
    const std::optional<std::vector<std::string>> parts = checkedFields(line);
    if (!parts || parts->size() != 4 || (*parts)[0] != "commit") return std::nullopt;
    JournalCommit commit;
    if (!parsePrint((*parts)[1], commit.table) || !parseNameField((*parts)[2], commit.packName) ||
        !parseProof((*parts)[3], commit.pack))
        return std::nullopt;
    // Name and proof come together or not at all: a named pack without proof is refused, and so is
    // a proof without a name.
    if (commit.packName.empty() != (commit.pack.kind == PackProof::Kind::None)) return std::nullopt;
    return commit;
}

// ---- The earlier format -------------------------------------------------------------

// FNV-1a, 64 bits, as the earlier format's fingerprints and checks were made.
class EarlierDigest {
public:
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value_ ^= bytes[i];
            value_ *= 0x100000001B3ull;
        }
    }
    // The number goes in lowest byte first on any machine: 258 is added as 2, 1 and six zeros.
    // Another order would match no earlier fingerprint.
    void add(std::uint64_t number) {
        unsigned char bytes[8];
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(number >> (8 * i));
        add(bytes, sizeof bytes);
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xCBF29CE484222325ull;
};

// The earlier fingerprint of a whole file's bytes: its size, then the offset 0 of its
// one span, then the bytes.
std::uint64_t earlierWholeDigest(const std::string& bytes) {
    EarlierDigest digest;
    digest.add(std::uint64_t(bytes.size()));
    digest.add(std::uint64_t(0));
    digest.add(bytes.data(), bytes.size());
    return digest.value();
}

// Eight fields, the last two being "check" and its value. The pack's size and digest must parse
// even when the name is "-", though the kind is then None. checkedFields cannot serve here, as
// this check is an EarlierDigest and not a digestOf.
std::optional<JournalCommit> readEarlierCommit(const std::string& line) {
    const std::vector<std::string> parts = split(line, ' ');
    if (parts.size() != 8 || parts[0] != "commit" || parts[6] != "check") return std::nullopt;
    JournalCommit commit;
    // Marks the table's print as one made by the earlier fingerprint, the kind earlierPrintMatches
    // compares.
    commit.earlierTablePrint = true;
    std::uint64_t check = 0;
    if (!parseDecimal(parts[1], commit.table.size) || !parseHexNumber(parts[2], commit.table.digest) ||
        !parseNameField(parts[3], commit.packName) || !parseDecimal(parts[4], commit.pack.content.size) ||
        !parseHexNumber(parts[5], commit.pack.content.digest) || !parseHexNumber(parts[7], check))
        return std::nullopt;
    EarlierDigest digest;
    const std::string fields = line.substr(0, line.rfind(" check "));
    digest.add(fields.data(), fields.size());
    if (digest.value() != check) return std::nullopt;
    commit.pack.kind = commit.packName.empty() ? PackProof::Kind::None : PackProof::Kind::Earlier;
    return commit;
}

// `text` is what a save of the table `tableName` writes first, cut short: a prefix of
// the header and of its beginning line, without that line's newline.
bool cutAtCreation(const std::string& text, const std::string& tableName) {
    // For a table "a", whose hex is "61", a text ending in "begin 6" or "begin 61 reb" is cut,
    // while "begin 62 " belongs to another table and is not. Empty text is a prefix of either
    // start and counts as cut.
    for (const std::string& start : {std::string(kHeader) + "begin " + hexBytes(tableName) + " ",
                                     std::string(kEarlierHeader) + "table " + hexBytes(tableName) + "\n"}) {
        // The earlier format's beginning ends with its newline: whole, it is no cut one.
        const bool open = start.back() == ' ';
        // The current start breaks off after the table name, so a text may reach its end or run
        // past it and still be cut, as long as no newline follows. The newline search begins after
        // the start because the header holds one itself.
        if (text.size() < start.size() || (open && text.size() == start.size())) {
            if (start.compare(0, text.size(), text) == 0) return true;
        } else if (open && text.compare(0, start.size(), start) == 0 &&
                   text.find('\n', start.size()) == std::string::npos) {
            return true;
        }
    }
    return false;
}

// After whole first lines: a commit line, whole and checked, with nothing after it;
// or one cut short where it was being written (no newline), which counts as none.
template <typename ReadCommit>
void readRest(Journal& journal, const std::string& rest, ReadCommit readCommitLine) {
    // An empty rest lands here too: the beginning is whole and no commit was started.
    const std::size_t end = rest.find('\n');
    if (end == std::string::npos) {
        journal.form = JournalForm::Begun;
        return;
    }
    if (end + 1 != rest.size()) return;  // something after the commit line: Damaged
    journal.commit = readCommitLine(rest.substr(0, end));
    journal.form = journal.commit ? JournalForm::Committed : JournalForm::Damaged;
}

// The caller has already matched the header. The version is set first, so a journal that fails
// further on still tells its format.
Journal readEarlierJournal(const std::string& text) {
    Journal journal;
    journal.version = 1;
    const std::size_t start = sizeof kEarlierHeader - 1;
    const std::size_t tableEnd = text.find('\n', start);
    if (tableEnd == std::string::npos) return journal;
    const std::string tableLine = text.substr(start, tableEnd - start);
    if (tableLine.compare(0, 6, "table ") != 0 || !parseHexBytes(tableLine.substr(6), journal.begin.tableName))
        return journal;
    // This format's table line holds no plan.
    journal.begin.plan = SavePlan::Unknown;
    readRest(journal, text.substr(tableEnd + 1), readEarlierCommit);
    return journal;
}

bool earlierDigestMatches(const ContentPrint& print, const std::string& bytes) {
    return bytes.size() == print.size && earlierWholeDigest(bytes) == print.digest;
}

}  // namespace

// For a table "a.tbl" with no stamps and no pack, the second line starts "begin 612e74626c rebuild
// - - - check ". The table name must not be empty, as it has no "-" form, and a pack name and its
// stamp go in together, or readBegin refuses the line. Any plan but KeepPack is written as
// "rebuild".
std::string journalBeginning(const JournalBegin& begin) {
    const std::string plan = begin.plan == SavePlan::KeepPack ? "keep" : "rebuild";
    const auto stamp = [](const std::optional<VersionStamp>& stamp) {
        return stamp ? stampField(*stamp) : std::string("-");
    };
    return std::string(kHeader) + checkedLine("begin " + hexBytes(begin.tableName) + " " + plan + " " +
                                              stamp(begin.table) + " " + nameField(begin.packName) + " " +
                                              stamp(begin.pack));
}

// Belongs directly after journalBeginning's text. The closing newline is what makes it count:
// readRest treats the line without it as no commit at all.
std::string journalCommitLine(const JournalCommit& commit) {
    return checkedLine("commit " + printField(commit.table) + " " + nameField(commit.packName) + " " +
                       proofField(commit.pack));
}

// `tableName` only helps to recognise a cut beginning; the name in a whole beginning line is
// returned in journal.begin without being compared.
Journal readJournal(const std::string& text, const std::string& tableName) {
    Journal journal;
    // Has to come first: a text shorter than a header would match neither comparison below and
    // would not be told from a damaged one.
    if (cutAtCreation(text, tableName)) {
        journal.form = JournalForm::CutAtCreation;
        return journal;
    }
    if (text.compare(0, sizeof kEarlierHeader - 1, kEarlierHeader) == 0) return readEarlierJournal(text);
    if (text.compare(0, sizeof kHeader - 1, kHeader) != 0) return journal;
    journal.version = 2;
    const std::size_t start = sizeof kHeader - 1;
    const std::size_t beginEnd = text.find('\n', start);
    if (beginEnd == std::string::npos) return journal;
    const std::optional<JournalBegin> begin = readBegin(text.substr(start, beginEnd - start));
    if (!begin) return journal;
    journal.begin = *begin;
    readRest(journal, text.substr(beginEnd + 1), readCommit);
    return journal;
}

// Prints of more than 8 MiB (8388608 bytes) never match, because they do not vouch for every byte.
// One byte beyond the print's size is asked for, so that a longer file shows up in the size
// comparison.
bool earlierPrintMatches(const ContentPrint& print, const std::string& path) {
    if (print.size > kEarlierWholeLimit) return false;
    std::string bytes;
    std::uint64_t size = 0;
    if (platform::readSpanUnlocked(path, 0, std::size_t(print.size) + 1, bytes, size) != 0) return false;
    return size == print.size && earlierDigestMatches(print, bytes);
}

// Moves the file's read position and leaves it there. A failed seek or read gives false, just as
// differing bytes do.
bool earlierPrintMatches(const ContentPrint& print, platform::LockedFile& file) {
    if (print.size > kEarlierWholeLimit || file.size() != static_cast<long long>(print.size) || !file.seekTo(0))
        return false;
    // The spare byte reveals a file that grew after its size was taken, and keeps each request at
    // least one byte long, so that a read of 0 means the end even for an empty file. With a print
    // of 5 bytes the buffer holds 6: a matching file fills 5 and then gives 0.
    std::string bytes(std::size_t(print.size) + 1, '\0');
    std::size_t done = 0;
    for (;;) {
        const long long got = file.readSome(&bytes[done], bytes.size() - done);
        if (got < 0) return false;
        if (got == 0) break;
        done += std::size_t(got);
        if (done == bytes.size()) return false;  // longer than the print says
    }
    // Drops the unread rest of the buffer; a file that ended early then fails the size comparison
    // in earlierDigestMatches.
    bytes.resize(done);
    return earlierDigestMatches(print, bytes);
}

}  // namespace archive
