// libFuzzer entry: table loading from a table file's bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::tableLoadTarget(data, size);
    return 0;
}
