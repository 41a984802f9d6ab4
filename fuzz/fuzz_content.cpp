// libFuzzer entry: a member's bytes through the preview's readers.
#include <cstddef>
#include <cstdint>

#include "input_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::contentTarget(data, size);
    return 0;
}
