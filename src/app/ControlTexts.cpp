/*
 * Keeps each control beside its text id, so a language change only walks the three lists and looks
 * every id up again; the controls are not owned and must outlive the last sayAgain().
 */
#include "app/ControlTexts.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <utility>

#include "app/QtText.h"

ControlTexts::ControlTexts(const editor::Texts& texts, std::function<void(QPushButton&)> fit)
    : texts_(texts), fit_(std::move(fit)) {}

void ControlTexts::say(QPushButton* button, editor::TextId id) {
    // A caption fitted before (a smaller font, a tool tip with the whole caption) starts
    // again from the window's font.
    button->setFont(QFont());
    button->setToolTip(QString());
    button->setText(qtext(texts_, id));
    // Runs last, because the fit works on the caption and font just set. An empty function is
    // skipped here, since calling one would throw.
    if (fit_) fit_(*button);
}

void ControlTexts::add(QPushButton* button, editor::TextId id) {
    buttons_.emplace_back(button, id);
    say(button, id);
}

void ControlTexts::add(QMenu* menu, editor::TextId id) {
    menus_.emplace_back(menu, id);
    menu->setTitle(qtext(texts_, id));
}

void ControlTexts::add(QAction* action, editor::TextId id) {
    actions_.emplace_back(action, id);
    action->setText(qtext(texts_, id));
}

void ControlTexts::sayAgain() {
    for (const auto& [button, id] : buttons_) say(button, id);
    for (const auto& [menu, id] : menus_) menu->setTitle(qtext(texts_, id));
    for (const auto& [action, id] : actions_) action->setText(qtext(texts_, id));
}
