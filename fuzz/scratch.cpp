#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "fuzz_check.h"
#include "input_targets.h"

namespace fuzzing {
namespace {

// A fresh folder for this process, removed with everything in it at exit. Written
// thousands of times a second: a memory file system (/dev/shm) where there is one,
// since the settings file is synced at every write.
class Scratch {
public:
    Scratch() {
        std::error_code error;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, error) || std::getenv("TMPDIR") != nullptr)
            base = std::filesystem::temp_directory_path();
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const std::filesystem::path candidate = base / ("morapack-fuzz-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate, error)) path_ = candidate.string();
        }
        FUZZ_CHECK(!path_.empty());
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

const std::string& scratchFolder() {
    static const Scratch scratch;
    return scratch.path();
}

}  // namespace fuzzing
