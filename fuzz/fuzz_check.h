#pragma once
// The check the input targets abort with on the first broken invariant, naming the
// file and line, so that a finding is a crash under the fuzzer and in the replay alike.

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

[[noreturn]] inline void failCheck(const char* what, const char* file, int line) {
    std::fprintf(stderr, "fuzz check failed (%s:%d): %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzzing

#define FUZZ_CHECK(condition)                                                 \
    do {                                                                      \
        if (!(condition)) ::fuzzing::failCheck(#condition, __FILE__, __LINE__); \
    } while (0)
