#pragma once
// The font of the main window and its dialogs: the game's own Japanese UI face where
// installed, else the nearest Japanese gothic, at the 12 pixels the layouts are made for.

#include <QFont>

inline QFont windowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("Noto Sans CJK JP")});
    font.setPixelSize(12);
    return font;
}
