// The command line, worked through once at the window's first activation.

#include "app/MainForm.h"

void TMainForm::FormActivate() {
    FModified = false;
    FAnswerForAll = false;
    FReplaceAnswer = FReplaceOnAdd;
    if (arguments_.isEmpty()) return;
}
