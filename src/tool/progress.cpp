/*
 * Draws the progress line of long work: update() drops calls that come too soon, words the counts
 * and bytes through the texts, and hands the result to showProgressLine(), which tracks the width
 * on screen. The destructor clears a line once drawn.
 */
#include "tool/progress.h"

#include <cstdio>
#include <utility>

#include "tool/report.h"

namespace tool {
namespace {

// Bytes as the line shows them: "512 B", "1.5 KiB", "12.0 MiB", "3.9 GiB".
std::string byteCount(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " B";
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = double(bytes) / 1024;
    int unit = 0;
    // Stopping at index 3 keeps kUnits in bounds, so 2048 TiB stays "2048.0 TiB"; 1536 bytes skip
    // the loop and give "1.5 KiB".
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

}  // namespace

Progress::Progress(const editor::Texts& texts, bool shown, editor::TextId counting, std::uint64_t total,
                   std::uint64_t totalBytes)
    : texts_(texts), shown_(shown), counting_(counting), total_(total), totalBytes_(totalBytes) {}

Progress::~Progress() {
    if (drawn_) clearProgressLine();
}

void Progress::update(std::uint64_t done, std::uint64_t doneBytes) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    // A dropped update is not kept for later: the line stays as it was until another call comes.
    if (drawn_ && now - lastDrawn_ < std::chrono::milliseconds(100)) return;
    drawn_ = true;
    lastDrawn_ = now;
    std::string text = texts_(counting_, done, total_);
    // This test also keeps the percentage from dividing by zero.
    if (totalBytes_ > 0)
        text += texts_(editor::TextId::ToolBytesProgress, byteCount(doneBytes), byteCount(totalBytes_),
                       doneBytes * 100 / totalBytes_);
    showProgressLine(text);
}

}  // namespace tool
