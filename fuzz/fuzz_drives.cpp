// libFuzzer entry: a Windows path mapped through a Wine prefix's drive links.
#include <cstddef>
#include <cstdint>

#include "input_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::driveMappingTarget(data, size);
    return 0;
}
