#pragma once
// A save dialog with its checks, in one order for every window: the dialog is shown
// (Questions::showSaveDialog); every file the chosen name writes is checked first, and
// a read-only file, a write-protected folder or an entry no file can replace (a
// folder where the pack goes) is refused before anybody is asked anything; then an
// existing file is replaced only after a Yes, and a missing one created only after a
// Yes (as the dialog asks for). A "No" or a refusal shows the dialog again, with the
// name the user typed.

#include <string>

#include "editor/questions.h"

namespace editor {

class Texts;

// The chosen file; "" when the dialog was cancelled. The questions are titled as the
// dialog.
std::string chooseSaveFile(Questions& questions, const Texts& texts, const FileDialog& dialog);

}  // namespace editor
