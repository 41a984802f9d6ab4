// libFuzzer entry: values of the Wine registry read back through their escapes.
#include <cstddef>
#include <cstdint>

#include "input_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::wineRegistryTarget(data, size);
    return 0;
}
