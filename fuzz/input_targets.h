#pragma once
// Fuzz targets for what reaches the program from outside an archive's table: the
// members' bytes shown in the preview, the settings file, and the Wine prefix's
// registry and drive links. Shared, like the table and decoder targets, by the
// libFuzzer programs and the corpus replay of the normal test run; each checks its
// own invariants and aborts on the first that fails.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

// A member's bytes through the preview's readers: its kind under several names, the
// BMP layout and the cut-picture verdict (against sizes worked out in 128 bits), the
// streaming shrink of a plain BMP (against a plain block average, its reads bounded
// and inside the pixels), the TGA footer, the WAVE header (against a chunk walk of
// its own), the text and the hex dump (read back).
void contentTarget(const std::uint8_t* data, std::size_t size);

// A settings file's bytes, read, given one string and one integer value and written
// back: what was written reads back, every other line is kept byte for byte, and
// every other key reads as before.
void iniFileTarget(const std::uint8_t* data, std::size_t size);

// A system.reg of values written with escapes chosen by the input (and a tail of the
// input's own text): each value reads back as what its escapes say.
void wineRegistryTarget(const std::uint8_t* data, std::size_t size);

// A small Wine prefix built by the input in a temporary folder (folders, links,
// relative ones through other links and "..", a drive link) and a Windows path on it:
// the mapped path leads where the system resolves the link and the path to.
void driveMappingTarget(const std::uint8_t* data, std::size_t size);

// The inputs' own folder for the targets that need files, made once per process
// under $TMPDIR (or /tmp) and removed at exit.
const std::string& scratchFolder();

}  // namespace fuzzing
