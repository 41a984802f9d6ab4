#pragma once
// The seeds of the input targets (input_targets.h), for the corpus generator.

#include <filesystem>

namespace fuzzing {

// Writes the seeds into ROOT/content, ROOT/ini, ROOT/registry and ROOT/drives; returns
// the number of files written. Exits the program when a file cannot be written.
int writeInputSeeds(const std::filesystem::path& root);

}  // namespace fuzzing
