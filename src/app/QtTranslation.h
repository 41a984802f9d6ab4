#pragma once
// Qt's own texts (the buttons of a message box, the file dialogs' labels and buttons)
// in the editor's language, from the translations Qt ships (Debian's
// qt6-translations-l10n: qtbase_ja.qm, qtbase_en.qm): without them a Japanese box
// would have English buttons. While it lives, the translation of its language is
// installed in the application.

#include <QTranslator>

#include <memory>

#include "editor/texts.h"

class QtTranslation {
public:
    QtTranslation();
    ~QtTranslation();
    QtTranslation(const QtTranslation&) = delete;
    QtTranslation& operator=(const QtTranslation&) = delete;

    // Qt's texts in `language` from now on; false when Qt's translation of it is not
    // installed (Qt's texts then stay as Qt writes them, in English).
    bool speak(editor::Language language);

private:
    std::unique_ptr<QTranslator> translator_;
};
