#pragma once
// The editor's texts (UTF-8) as the Qt window shows them.

#include <QString>

#include <string>

#include "editor/texts.h"

inline QString qtext(const std::string& utf8) { return QString::fromStdString(utf8); }
inline QString qtext(const editor::Texts& texts, editor::TextId id) { return QString::fromStdString(texts(id)); }
// A text typed or chosen in the window, as the editor takes it.
inline std::string utf8(const QString& text) { return text.toStdString(); }
