#pragma once
// A save dialog with its checks, in one order for every window: the dialog is shown
// (Questions::showSaveDialog), and for every file the chosen name writes a read-only
// file (or a write-protected folder) is refused before anybody is asked to replace it,
// an existing file is replaced only after a Yes, and a missing one created only after
// a Yes (as the dialog asks for). A "No" or a refusal shows the dialog again, with the
// name the user typed.

#include <string>

#include "editor/questions.h"

namespace editor {

class Texts;

// The chosen file; "" when the dialog was cancelled. The questions are titled as the
// dialog.
std::string chooseSaveFile(Questions& questions, const Texts& texts, const FileDialog& dialog);

}  // namespace editor
