#pragma once
// The two fuzz targets as plain functions, shared by the libFuzzer programs
// (fuzz_table_load, fuzz_decode) and by the corpus replay that runs in the normal
// test suite. Each function checks its own invariants and aborts with a message on
// the first one that fails, so a finding is a crash in either setting.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/codec.h"

namespace fuzzing {

// The codec every target reads and writes tables with, as a run of the program holds
// one in its workspace; the targets set its settings for each variant.
archive::Codec& codec();

// The codec settings every input is tried with: no masks, masks with the default ring
// start, and masks with a ring start below 18 (the zero-start match then wraps). The
// corpus generator writes its tables with these same settings.
const std::vector<archive::CodecSettings>& settingsVariants();

// Table loading from a file's bytes, under every settings variant: the loader's
// verdict and decoded block are compared with a plain reference decode, and a loaded
// table is walked entry by entry (names, offsets, lengths, find-by-name), sorted and
// reindexed on a copy, grown by one member, and written back with both encoders and
// loaded again. Returns true when at least one variant loaded the bytes as a table.
bool tableLoadTarget(const std::uint8_t* data, std::size_t size);

// The block decoder alone, under every settings variant, into an output buffer of
// plain length + 256 bytes capped as the loader caps it: output, overflow flag, the
// unmasked block and the ring afterwards are compared with the reference decoder.
// Small outputs are encoded again with both encoders under one of the variants
// (compared byte for byte with the reference encoders when smaller still) and must
// decode to themselves.
void decodeTarget(const std::uint8_t* data, std::size_t size);

}  // namespace fuzzing
