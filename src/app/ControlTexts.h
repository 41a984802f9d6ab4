#pragma once
// The texts of a window's controls, said again when the editor's language changes:
// each button, menu and menu item is registered once, with its text's id, when it is
// made, and sayAgain() gives every one of them its text in the catalogue's language
// of that moment.

#include <functional>
#include <vector>

#include "editor/texts.h"

class QAction;
class QMenu;
class QPushButton;

class ControlTexts {
public:
    // `fit`: fits a button's caption to the button (a smaller font, two lines ...),
    // run after each new caption.
    ControlTexts(const editor::Texts& texts, std::function<void(QPushButton&)> fit);

    // Each gets its text now, and again from sayAgain().
    void add(QPushButton* button, editor::TextId id);
    void add(QMenu* menu, editor::TextId id);
    void add(QAction* action, editor::TextId id);

    void sayAgain();

private:
    void say(QPushButton* button, editor::TextId id);

    const editor::Texts& texts_;
    std::function<void(QPushButton&)> fit_;
    std::vector<std::pair<QPushButton*, editor::TextId>> buttons_;
    std::vector<std::pair<QMenu*, editor::TextId>> menus_;
    std::vector<std::pair<QAction*, editor::TextId>> actions_;
};
