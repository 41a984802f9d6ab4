#pragma once
// Loading a table file (NAME.tbl): one encoded block, decoded into a TableImage.
// The pack file (NAME.pp) is not opened when an archive is loaded.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/failure.h"
#include "archive/table.h"

namespace archive {

struct LoadResult {
    MaybeFailure failure;  // nullopt on success
    TableImage table = TableImage::newEmpty();
};

// Reads and decodes the table file at `path`. Failures (title "ファイルを開く"):
// TableOpen (missing, locked, no access), OutOfMemory, TableRead (a read fails, or the
// file is malformed: shorter than 4 bytes, a plain length below 2048 or beyond what
// the stream could produce, a stream that would write past plain length + 256 bytes,
// bucket counts that claim more records than the decoded bytes hold).
LoadResult loadTableFile(const std::string& path);
// The same checks and decoding on the file's bytes (the buffer is unmasked in place).
LoadResult loadTableFromBytes(std::vector<std::uint8_t> fileBytes);

// Sibling paths of a table path (the extension replaced; an existing sibling that
// differs only in letter case is preferred when the exact name does not exist).
std::string packPathFor(const std::string& tablePath);
std::string tempPackPathFor(const std::string& tablePath);
std::string tempTablePathFor(const std::string& tablePath);

}  // namespace archive
