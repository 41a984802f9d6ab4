#pragma once
// Writing members out to files of their names in a folder: Extract, and the files a
// drag of members out of the list carries (written before the drag begins, so that
// no question can come while the user holds the button). Both use the core's rules
// (archive::extractMembers): the same safe file names, the same question before an
// existing file is replaced, and the same report of what could not be written.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/member_extract.h"

namespace editor {

class Document;
class Progress;
class Questions;
class Texts;

// What to do with a member whose file name is taken: ask (Extract), or write it beside
// under another name without asking (a drag, during which no question may come).
enum class NameClash { Ask, AnotherName };

// Writes the records (of the open archive's table) into `folder` (with its trailing
// "/"), stepping `progress` (toward extractionTotal() of the records) before each and
// during each copy, so the window repaints and Cancel works also inside one large
// member. Stops at Cancel (of the progress or
// of the question): the report says so.
archive::ExtractReport extractRecords(Document& document, Questions& questions, const Texts& texts,
                                      Progress& progress, const std::vector<int>& records, const std::string& folder,
                                      NameClash clash);

// What the progress of extracting `records` counts: their bytes, and one for each.
std::uint64_t extractionTotal(const archive::TableImage& table, const std::vector<int>& records);

// The error box's text that lists the members that could not be written (the first
// twenty by name, the rest counted).
std::string notExtractedText(const Texts& texts, const std::vector<archive::ExtractReport::Failed>& failed);

// The files of one drag of members out of the list.
struct DragOutFiles {
    std::string folder;              // the drag's private folder, with trailing "/"
    std::vector<std::string> files;  // the files written there, to be carried by the drag
    // The members that could not be written, told once the drag is over.
    std::vector<archive::ExtractReport::Failed> notWritten;
    // Why no drag could be prepared at all, told once the button is released: the
    // members are more than a drag carries, or the drag's folder could not be made.
    bool tooLarge = false;
    std::optional<archive::Failure> refusal;
};

// The most a drag of members carries: what is written while the user holds the
// button, with no box to show progress or Cancel. Larger members go out by Extract.
inline constexpr std::uint64_t kDragOutLimit = std::uint64_t(64) << 20;

}  // namespace editor
