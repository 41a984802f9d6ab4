#pragma once
// The main window: a view of the editor (editor/editor.h), which holds the open
// archive and every command's rules. The window makes its controls and menus, wires
// each to the editor's command, answers the editor's questions through the dialog
// seam and its own dialogs (DialogQuestions), shows what the editor says changed
// (MainWindowView), and handles its own events: show, close, drops, the list's popup
// menu and the drag of members out of the list (MemberDragOut). It holds no archive
// state and no rule of its own.
//
// The controls keep the object names of the original form (tests and the settings
// find them by those); MainWindowControls.h tells which member is which, and
// editor.h which command each serves. The window's files include one another only
// downwards: MainWindow.cpp includes its helpers, no helper includes this header.

#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <vector>

#include "app/MainWindowControls.h"

class ControlTexts;
class DialogQuestions;
class DialogSeam;
class MainWindowView;
class MemberDragOut;
class MemberListModel;
class PreviewWindow;
class QtTranslation;

namespace editor {
class Editor;
}

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // `arguments`: the command line without the program's own path; worked through
    // by the editor at the first activation.
    explicit MainWindow(DialogSeam& seam, QStringList arguments = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Its controls, for what works beside it (tests, the benchmark).
    const MainWindowControls& controls() const { return controls_; }
    // The editor it shows: the open archive, the settings, the commands.
    editor::Editor& editor() { return *editor_; }
    const editor::Editor& editor() const { return *editor_; }

signals:
    // The first activation's work (the command line) is done.
    void activationFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createMenus();
    // Puts the controls where the editor's layout has them for the client's size.
    void layOutControls();
    // Each control runs its command through the editor, one at a time.
    void wireCommands();
    // Every text of the window, and Qt's own, in the editor's language (its menu's
    // check mark at the language the user chose).
    void sayTextsAgain();
    // Reads the settings and puts the window where they keep it.
    void startUp();
    // The command line, once the window shows.
    void firstActivation();
    // Shows the preview window, or hides it when it shows.
    void togglePreview();
    // The list's popup menu, at a place in its viewport.
    void showPopupMenu(const QPoint& position);
    // The list's selection, one mark per member row.
    std::vector<bool> selection() const;

    const QStringList arguments_;
    MainWindowControls controls_;
    std::unique_ptr<DialogQuestions> questions_;
    std::unique_ptr<MainWindowView> view_;
    std::unique_ptr<editor::Editor> editor_;
    std::unique_ptr<ControlTexts> controlTexts_;
    std::unique_ptr<QtTranslation> qtTranslation_;
    MemberListModel* members_ = nullptr;
    MemberDragOut* dragOut_ = nullptr;
    // The preview window, made when first shown.
    PreviewWindow* preview_ = nullptr;
    bool activated_ = false;
    bool closeRequested_ = false;
};
