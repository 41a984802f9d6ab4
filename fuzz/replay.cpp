// Feeds every file of a corpus folder through one fuzz target, as the fuzzer would,
// without the fuzzer: the seed corpus (and any saved finding) is replayed in every
// normal test run.
//
//   fuzz_replay TARGET FOLDER...
//
// TARGET: table, decode, content, ini, registry or drives. A target's own checks abort
// on the first broken invariant. For the table target, files named "valid-*" are
// tables written by the encoders and must load.

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "input_targets.h"

namespace {

using InputTarget = void (*)(const std::uint8_t*, std::size_t);

// The targets of inputs from outside the table, by their corpus folder's name.
InputTarget inputTarget(const std::string& name) {
    if (name == "content") return fuzzing::contentTarget;
    if (name == "ini") return fuzzing::iniFileTarget;
    if (name == "registry") return fuzzing::wineRegistryTarget;
    if (name == "drives") return fuzzing::driveMappingTarget;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s table|decode|content|ini|registry|drives FOLDER...\n", argv[0]);
        return 2;
    }
    const std::string target = argv[1];
    const InputTarget input = inputTarget(target);
    if (target != "table" && target != "decode" && input == nullptr) {
        std::fprintf(stderr, "unknown target %s\n", target.c_str());
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (int i = 2; i < argc; ++i) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(argv[i], error))
            if (entry.is_regular_file()) files.push_back(entry.path());
        if (error) {
            std::fprintf(stderr, "cannot list %s: %s\n", argv[i], error.message().c_str());
            return 1;
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no corpus files\n");
        return 1;
    }
    int failures = 0;
    std::size_t loaded = 0;
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (input != nullptr) {
            input(bytes.data(), bytes.size());
            continue;
        }
        if (target == "decode") {
            fuzzing::decodeTarget(bytes.data(), bytes.size());
            continue;
        }
        const bool ok = fuzzing::tableLoadTarget(bytes.data(), bytes.size());
        loaded += ok;
        if (!ok && path.filename().string().rfind("valid-", 0) == 0) {
            std::fprintf(stderr, "%s: a table written by the encoders did not load\n", path.c_str());
            ++failures;
        }
    }
    std::printf("%zu files replayed through the %s target", files.size(), target.c_str());
    if (target == "table") std::printf(", %zu loaded as tables", loaded);
    std::printf("\n");
    return failures == 0 ? 0 : 1;
}
