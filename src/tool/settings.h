#pragma once
// Where morapack-tool finds its settings and stages files: the same program folder as
// the window's, so both read one morapack.ini and share one staging folder.

#include <optional>
#include <string>

#include "archive/codec.h"

namespace tool {

// The program folder, with a trailing "/": $MORAPACK_HOME when set; otherwise the
// folder of this program when it is writable; otherwise $XDG_DATA_HOME/morapack/
// (default ~/.local/share/morapack/). Nothing is created here.
std::string programFolder();

struct ToolSettings {
    archive::CodecSettings codec;
    bool recompress = true;
};

// Reads "<programFolder>morapack.ini": the mask codes ("マスク" / "コード１", "コード２"),
// the ring positions ("圧縮展開" / "展開時初期位置", "圧縮時初期位置", low 12 bits kept)
// and "再圧縮実行". `codes`, when given, replaces the file's mask codes.
ToolSettings readSettings(const std::string& iniPath, const std::optional<archive::MaskCodes>& codes);

}  // namespace tool
