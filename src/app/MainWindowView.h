#pragma once
// The editor's notifications shown on the main window's controls: the member list
// reloads (its model resets) when the editor says the list changed and selects the
// rows it names, the command groups are enabled as the command state says, the
// caption and the two status texts are the ones the editor gives. It reports every
// change of the list's selection back to the editor, whoever made it.

#include <QObject>

#include "editor/editor_view.h"

class MemberListModel;
class QWidget;
struct MainWindowControls;

namespace editor {
class Editor;
}

class MainWindowView : public QObject, public editor::EditorView {
    Q_OBJECT

public:
    // `window`: whose title is the caption.
    MainWindowView(QWidget& window, const MainWindowControls& controls);

    // Starts showing `editor` (made after this view, which it notifies) in its list
    // model, and following the list's selection on its behalf.
    void follow(editor::Editor& editor, MemberListModel& members);
    // While held, the list does not repaint, also across reloads (a command line's
    // run); calls nest.
    void holdRepaints(bool hold);

    void listAboutToChange() override;
    void listChanged(const editor::ListChange& change) override;
    void selectionReplaced(const std::vector<bool>& marks) override;
    void commandStateChanged(const editor::CommandState& state) override;
    void captionChanged(const std::string& caption) override;
    void statusChanged(const editor::StatusTexts& texts) override;
    void noticeShown(const std::string& text) override;
    void languageChanged() override;

signals:
    // The editor speaks another language: the window says its controls' texts again.
    void languageSwitched();

private:
    void reportSelection();

    QWidget& window_;
    const MainWindowControls& controls_;
    MemberListModel* members_ = nullptr;
    editor::Editor* editor_ = nullptr;
    int repaintsHeld_ = 0;
    // The first visible row when the list began to reload.
    int topRow_ = 0;
};
