/*
 * Keeps at most one Qt translator of its own installed, swapped by language and taken out on
 * destruction.
 */
#include "app/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include "editor/language.h"

QtTranslation::QtTranslation() = default;

QtTranslation::~QtTranslation() {
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

bool QtTranslation::speak(editor::Language language) {
    // The old translator leaves the application before it is replaced, so a failed load leaves
    // none of ours installed.
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
    translator_ = std::make_unique<QTranslator>();
    const QString name = QStringLiteral("qtbase_") + QString::fromLatin1(editor::languageCode(language));
    if (!translator_->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        translator_.reset();
        return false;
    }
    QCoreApplication::installTranslator(translator_.get());
    return true;
}
