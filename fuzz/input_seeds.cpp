// Seeds of the input targets: members of each kind the preview tells apart (and the
// damaged ones it must refuse), settings files as users keep them, registry values of
// each kind, and Wine prefixes whose drive links lead through other links.

#include "input_seeds.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/WaveBytes.h"

namespace fuzzing {
namespace {

using testsupport::chunk;
using testsupport::fmtBody;
using testsupport::le16;
using testsupport::le32;
using testsupport::riff;

class SeedWriter {
public:
    SeedWriter(std::filesystem::path root, const char* folder) : folder_(std::move(root) / folder) {
        std::filesystem::create_directories(folder_);
    }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (folder_ / name).c_str());
            std::exit(1);
        }
        ++count_;
    }
    int count() const { return count_; }

private:
    std::filesystem::path folder_;
    int count_ = 0;
};

// ---------------------------------------------------------------------------
// Members

// A BMP with a 40-byte info header; `reserved` are the two reserved words of the file
// header (the content target takes its largest side and read size from them).
std::string bmp(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression,
                std::uint32_t reserved, const std::string& pixels) {
    return "BM" + le32(std::uint32_t(54 + pixels.size())) + le32(reserved) + le32(54) + le32(40) +
           le32(std::uint32_t(width)) + le32(std::uint32_t(height)) + le16(1) + le16(bits) + le32(compression) +
           le32(std::uint32_t(pixels.size())) + std::string(16, '\0') + pixels;
}

// Pixels of a picture whose colours change from pixel to pixel, rows padded to 4.
std::string pixelsOf(int width, int rows, int bits) {
    const int rowBytes = (width * bits + 31) / 32 * 4;
    std::string pixels;
    for (int y = 0; y < rows; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            row += char(x * 40 + y);
            row += char(y * 30 + 7);
            row += char(x * y * 11 + 200);
            if (bits == 32) row += char(0);
        }
        row.resize(std::size_t(rowBytes), '\0');
        pixels += row;
    }
    return pixels;
}

void contentSeeds(SeedWriter& w) {
    // Plain pictures, shrunk by whole steps (reserved words: largest side, read size).
    w.write("bmp24-5x4.bmp", bmp(5, 4, 24, 0, 0, pixelsOf(5, 4, 24)));
    w.write("bmp24-5x4-side2-read5.bmp", bmp(5, 4, 24, 0, 2 | 5u << 16, pixelsOf(5, 4, 24)));
    w.write("bmp32-top-down-7x3-side3-read0.bmp", bmp(7, -3, 32, 0, 3, pixelsOf(7, 3, 32)));
    w.write("bmp24-wide-40x2-side1-read16.bmp", bmp(40, 2, 24, 0, 1 | 16u << 16, pixelsOf(40, 2, 24)));
    w.write("bmp32-tall-2x30-side4-read64.bmp", bmp(2, 30, 32, 3, 4 | 64u << 16, pixelsOf(2, 30, 32)));
    // Headers the shrink does not take, and pictures cut short.
    w.write("bmp8-4x4.bmp", bmp(4, 4, 8, 0, 0, std::string(16, '\x11')));
    w.write("bmp-rle8.bmp", bmp(4, 4, 8, 1, 0, std::string("\x04\x01\x00\x01", 4)));
    w.write("bmp24-cut.bmp", bmp(5, 4, 24, 0, 0, pixelsOf(5, 4, 24)).substr(0, 80));
    w.write("bmp-core-3x2.bmp", "BM" + le32(0) + le32(0) + le32(26) + le32(12) + le16(3) + le16(2) + le16(1) + le16(24) +
                                    pixelsOf(3, 2, 24));
    // Pixels of 2^64 bytes, which wrap to none in 64-bit arithmetic: a cut picture.
    w.write("bmp-pixels-wrap-64bit.bmp", bmp(1 << 30, INT32_MIN, 64, 0, 0, std::string()));
    w.write("bmp-no-width.bmp", bmp(0, 4, 24, 0, 0, std::string()));
    // Sounds.
    w.write("wav-pcm.wav", riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("LIST", "INFOodd") +
                                chunk("data", std::string(64, '\x10'))));
    w.write("wav-extensible", riff(chunk("fmt ", fmtBody(0xFFFE, 1, 8000, 8) + le16(22) + le16(8) + le32(4) +
                                                     le16(3) + std::string(14, '\0')) +
                                   chunk("data", "abcd")));
    w.write("wav-streaming", riff(chunk("fmt ", fmtBody(1, 1, 22050, 8))) + "data" + le32(0xFFFFFFFFu) + "xyz");
    w.write("wav-cut", riff(chunk("fmt ", fmtBody(3, 2, 48000, 32))) + "data" + le32(1000) + "short");
    w.write("wav-bad-format", riff(chunk("fmt ", std::string(14, '\1'))));
    w.write("wav-wrapping-chunk", riff("JUNK" + le32(0xFFFFFFF8u) + "xxxx"));
    // Text: Shift-JIS with every line end, a character cut by the end, a byte that is
    // no CP932 with a cut character after it, controls.
    const std::string japanese = "\x88\xEA\x8D\x73\x96\xDA\r\n\x93\xF1\x8D\x73\x96\xDA\r\x8E\x4F\n";  // 一行目 二行目 三
    w.write("text-sjis", japanese);
    w.write("text-sjis-cut", japanese + "\x82\xA0\x82");
    w.write("text-bad-byte-then-cut", "a\xFF" "b\r\n\x82\xA0\x82");
    w.write("text-controls", "tab\there\fform\x1A\x01");
    // Lead bytes without a character to make, the last one cut: each shows as a byte.
    w.write("text-lead-bytes-then-cut", "G\xD8" "a\x01" + std::string(32, '\xFC'));
    w.write("mesh-text.x", "xof 0302txt 0032\nMesh {}\n");
    w.write("mesh-binary.x", std::string("xof 0302bin 0032\0\1\2", 20));
    // Other pictures by their signatures, and TGA with and without its footer.
    w.write("png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    w.write("jpeg", "\xFF\xD8\xFF\xE0");
    w.write("gif", "GIF89a\1\0\1\0");
    const std::string tga = std::string("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x18\0", 18) + "\x10\x20\x30";
    w.write("tga-v1", tga);
    w.write("tga-v2", tga + std::string(8, '\0') + std::string("TRUEVISION-XFILE.\0", 18));
    std::string binary;
    for (int i = 0; i < 300; ++i) binary += char(i * 37 + 11);
    w.write("binary", binary);
    w.write("empty", "");
}

// ---------------------------------------------------------------------------
// Settings files: the file's bytes, then "\0SECTION\0KEY\0VALUE" (UTF-8).

void iniSeeds(SeedWriter& w) {
    // [マスク] コード１=..., [圧縮展開] 再圧縮実行=1, [設定] 素材フォルダ=..., [表示] 縦位置=...
    const std::string mask = "\x83\x7D\x83\x58\x83\x4E";
    const std::string code1 = "\x83\x52\x81\x5B\x83\x68\x82\x50";
    const std::string compression = "\x88\xB3\x8F\x6B\x93\x57\x8A\x4A";
    const std::string recompress = "\x8D\xC4\x88\xB3\x8F\x6B\x8E\xC0\x8D\x73";
    const std::string settings = "\x90\xDD\x92\xE8";
    const std::string material = "\x91\x66\x8D\xDE\x83\x74\x83\x48\x83\x8B\x83\x5F";
    const std::string display = "\x95\x5C\x8E\xA6";
    const std::string top = "\x8F\x63\x88\xCA\x92\x75";
    const std::string file = "; MoraPack\r\n[" + mask + "]\r\n" + code1 + "=0x12345678\r\n\r\n[" + compression + "]\r\n" +
                             recompress + " = 1\r\n\r\n[" + settings + "]\r\n" + material + "=C:\\Game\\\r\n" +
                             "WENDOEDIT=\"quoted\"\r\n\r\n[" + display + "]\r\n" + top + "=120\r\n";
    const std::string settingsU = "\xE8\xA8\xAD\xE5\xAE\x9A";  // 設定
    const std::string materialU = "\xE7\xB4\xA0\xE6\x9D\x90\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80";
    auto write = [&](const std::string& section, const std::string& key, const std::string& value) {
        return std::string(1, '\0') + section + '\0' + key + '\0' + value;
    };
    w.write("program-keys", file);
    w.write("in-place", file + write(settingsU, materialU, "D:\\\xE7\xB4\xA0\xE6\x9D\x90"));
    w.write("in-place-other-case", file + write(settingsU, "wendoedit", "  padded  "));
    w.write("new-key", file + write(settingsU, "NewKey", "value"));
    w.write("new-section", file + write("New Section", "Key", "\"quoted\""));
    w.write("line-break-value", file + write(settingsU, "Multi", "one\r\ntwo"));
    w.write("not-cp932-value", file + write(settingsU, "Emoji", "\xF0\x9F\x98\x80"));
    w.write("key-with-equals", file + write(settingsU, "a=b", "v"));
    w.write("section-with-bracket", file + write("a]b", "k", "v"));
    // ゾーン: "]" (0x5D) as the trail byte of a section name's character.
    w.write("trail-byte-bracket", "[\x83\x5D\x81\x5B\x83\x93]\r\nk=1\r\n" + write("\xE3\x82\xBE\xE3\x83\xBC\xE3\x83\xB3", "k", "2"));
    w.write("duplicate-sections", "[A]\nx=1\n[B]\ny=2\n[a]\nz=3\n" + write("A", "z", "4"));
    w.write("key-before-section", "k=global\n[S]\nk=local" + write("S", "k", "new"));
    w.write("lone-cr-and-no-end", "[S]\rk=1\r\n\r\n\nlast" + write("S", "last", "x"));
    w.write("long-value", "[S]\nk=" + std::string(3000, 'v') + "\n" + write("S", "k", std::string(2100, 'w')));
    w.write("garbage", std::string("\x81\x00\xFF[=]\n;c=1\n[\n=\n", 17));
    // A key behind a carriage return: looked up, it is the key written.
    w.write("key-after-carriage-return", "[S]\r\nk=1\r\n[S]\r\n\rk=2\r\n" + write("S", "k", "3"));
}

// ---------------------------------------------------------------------------
// Registry: bytes the target reads as choices (see wineRegistryTarget).

// A byte with these flag bits (top three) whose remainder by `n` is `wanted`.
std::uint8_t pick(std::uint8_t flags, unsigned n, unsigned wanted) {
    for (unsigned b = flags; b < flags + 0x20u; ++b)
        if (b % n == wanted) return std::uint8_t(b);
    return flags;
}

struct RegistryValue {
    std::uint8_t keyFlags;  // 0x80 a key line, 0x40 a time line, 0x20 a blank line after
    unsigned key;           // 0..6
    unsigned name;          // 0..4 the known names, 5 from the input
    bool at;                // the default value written as "@"
    std::string inputName;
    std::string text;
    unsigned kind;          // 0..7
};

std::string registrySeed(std::uint8_t random, std::uint8_t flips, const std::vector<RegistryValue>& values,
                         const std::string& tail) {
    std::string seed{char(random), char(flips), char(values.size() - 1)};
    for (const RegistryValue& v : values) {
        seed += char(pick(v.keyFlags, 7, v.key));
        seed += char(pick(v.at ? 0x80 : 0, 6, v.name));
        if (v.name == 5) seed += char(v.inputName.size()) + v.inputName;
        seed += char(v.text.size()) + v.text;
        seed += char(v.kind);
    }
    return seed + tail;
}

void registrySeeds(SeedWriter& w) {
    w.write("installdir", registrySeed(1, 0, {{0x80, 0, 0, false, "", "C:\\Game\\", 0}}, ""));
    w.write("japanese-and-astral",
            registrySeed(7, 0x5A, {{0xC0, 0, 0, false, "", "C:\\\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\\\xF0\x9F\x98\x80", 0}}, ""));
    w.write("expand-string", registrySeed(3, 0, {{0x80, 4, 1, false, "", "%ProgramFiles%\\Orvik", 2}}, ""));
    w.write("escapes-as-they-stand",
            registrySeed(5, 0, {{0x80, 0, 0, false, "", "C:\\\\Game\\x30b2\\xd83d\\xde00\\0cut\\q\\x\\", 6}}, ""));
    w.write("lone-surrogates", registrySeed(9, 0, {{0x80, 0, 4, false, "", "\\xdc00a\\xd800\\x41\\xd800", 6}}, ""));
    w.write("unterminated", registrySeed(11, 0, {{0x80, 0, 0, false, "", "abc\\", 6}}, ""));
    w.write("kinds-in-one-key",
            registrySeed(13, 0xFF,
                         {{0xA0, 0, 0, false, "", "", 4},
                          {0x00, 0, 2, true, "", "the default", 0},
                          {0x00, 0, 1, false, "", "", 3},
                          {0x80, 3, 3, false, "", "sub key\n\r\t\x1B", 0},
                          {0x80, 5, 5, false, "named", "bracketed key", 1},
                          {0x80, 6, 0, false, "", "", 5},
                          {0x00, 6, 2, false, "", "", 7}},
                         ""));
    w.write("tail-of-wine-text",
            registrySeed(17, 0, {{0x80, 1, 0, false, "", "C:\\Wrong\\", 0}},
                         "\n[Software\\\\Quenmar\\\\Orvik] 1700000000\n#time=1d9f0e4a2b3c4d5\n"
                         "\"Missing\"=\"found late\"\n\"Blob\"=hex:01,\\\n  02\n@=\"default\"\n"));
}

// ---------------------------------------------------------------------------
// Drive links: bytes the target reads as choices (see driveMappingTarget).

// Names: 0 drive_c, 1 Game, 2 game, 3 DATA, 4 a, 5 b, 6 lnk, 7 up; link steps and
// Windows steps also 8 "..", 9 ".", 10 "" (a doubled separator).
struct MadeEntry {
    unsigned kind;    // 0 a folder, 1 a relative link, 2 a link below the temporary root
    unsigned parent;  // 0 the temporary root, 1 the prefix, 2 dosdevices, 3 drive_c (when
                      // made), then each folder made, in order
    unsigned name;
    std::vector<std::uint8_t> target;  // 1 to 4 steps
};
struct WindowsStep {
    unsigned step;
    std::uint8_t caseFlips = 0;
    bool slash = false;
};
struct DriveSeed {
    bool driveC;
    std::vector<MadeEntry> entries;
    unsigned letter;  // 0 c, 1 d, 2 x
    unsigned link;    // 0 none, 1 relative, 2 below the temporary root, 3 a folder
    std::vector<std::uint8_t> linkTarget;
    unsigned prefixForm;  // 0 as it is, 1 with a closing slash, 2 through a link
    std::vector<WindowsStep> steps;
    bool closing;
};

std::string stepsOf(const std::vector<std::uint8_t>& steps) {
    std::string s{char(steps.size() - 1)};
    for (const std::uint8_t step : steps) s += char(step);
    return s;
}

std::string driveSeed(const DriveSeed& d) {
    std::string seed{char(d.driveC), char(d.entries.size())};
    for (const MadeEntry& e : d.entries) {
        seed += char(e.kind);
        seed += char(e.parent);
        seed += char(e.name);
        if (e.kind != 0) seed += stepsOf(e.target);
    }
    seed += char(d.letter);
    seed += char(d.link);
    if (d.link == 1 || d.link == 2) seed += stepsOf(d.linkTarget);
    seed += char(d.prefixForm);
    seed += char(1);  // the drive letter in upper case
    seed += char(d.steps.size());
    for (const WindowsStep& s : d.steps) {
        seed += char(s.slash);
        seed += char(s.step);
        if (s.step < 8) seed += char(s.caseFlips);
    }
    seed += char(d.closing);
    return seed;
}

void driveSeeds(SeedWriter& w) {
    // The usual prefix: dosdevices/c: -> ../drive_c; C:\gAME\DATA\ found in other case.
    const DriveSeed usual{true, {{0, 3, 1, {}}, {0, 4, 3, {}}}, 0, 1, {8, 0}, 0, {{1, 0x0E}, {3}}, true};
    w.write("usual", driveSeed(usual));
    DriveSeed slash = usual;
    slash.prefixForm = 1;
    slash.steps[1].slash = true;
    w.write("prefix-with-slash", driveSeed(slash));
    // c: -> ../lnk/../drive_c with lnk -> ../a/b: ".." leaves the link's target, so the
    // drive is a/drive_c of the temporary root, not the prefix's drive_c.
    w.write("dotdot-after-link",
            driveSeed({true,
                       {{0, 0, 4, {}}, {0, 4, 0, {}}, {0, 5, 1, {}}, {0, 4, 5, {}}, {1, 1, 6, {8, 4, 5}}},
                       0, 1, {8, 6, 8, 0}, 0, {{1}}, true}));
    // C:\lnk\..\Game: Windows takes ".." on the text, wherever lnk leads.
    w.write("windows-dotdot-over-link",
            driveSeed({true, {{0, 3, 1, {}}, {0, 0, 7, {}}, {1, 3, 6, {8, 8, 7}}}, 0, 1, {8, 0}, 0,
                       {{6}, {8}, {10}, {9}, {1}}, true}));
    // d: a link below the temporary root, the prefix given through a link of its own.
    w.write("absolute-through-alias",
            driveSeed({false, {{0, 0, 4, {}}, {0, 4, 3, {}}}, 1, 2, {4}, 2, {{3, 0xFF}}, false}));
    // A drive that is a folder of its own, a link that leads to itself, one that leads
    // nowhere yet.
    w.write("drive-folder", driveSeed({false, {}, 2, 3, {}, 0, {{4}}, true}));
    w.write("loop", driveSeed({true, {{1, 1, 6, {6}}}, 0, 1, {8, 6}, 0, {{1}}, false}));
    w.write("dangling", driveSeed({false, {}, 2, 1, {8, 7, 7}, 0, {{4}, {5}}, false}));
    // A drive linked to the root folder ("" and "" make "/").
    w.write("root-drive", driveSeed({false, {}, 1, 1, {10, 10}, 0, {}, false}));
    w.write("root-drive-closing", driveSeed({false, {}, 1, 1, {10, 10}, 0, {{5, 0}, {8}}, true}));
}

}  // namespace

int writeInputSeeds(const std::filesystem::path& root) {
    SeedWriter content(root, "content");
    SeedWriter ini(root, "ini");
    SeedWriter registry(root, "registry");
    SeedWriter drives(root, "drives");
    contentSeeds(content);
    iniSeeds(ini);
    registrySeeds(registry);
    driveSeeds(drives);
    return content.count() + ini.count() + registry.count() + drives.count();
}

}  // namespace fuzzing
