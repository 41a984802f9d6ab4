// libFuzzer entry: the settings file read, written and read again.
#include <cstddef>
#include <cstdint>

#include "input_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::iniFileTarget(data, size);
    return 0;
}
