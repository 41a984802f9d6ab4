// The main window: its controls and menus, how each command is wired to the editor,
// and its own events (show, close, drag and drop, the list's popup).

#include "app/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "app/ControlTexts.h"
#include "app/DialogQuestions.h"
#include "app/ListSelection.h"
#include "app/MainWindowView.h"
#include "app/MemberDragOut.h"
#include "app/MemberListModel.h"
#include "app/MemberListView.h"
#include "app/PreviewWindow.h"
#include "app/QtText.h"
#include "app/QtTranslation.h"
#include "app/WindowFont.h"
#include "editor/editor.h"
#include "editor/language.h"
#include "editor/main_window_layout.h"

MainWindow::MainWindow(DialogSeam& seam, QStringList arguments, QWidget* parent)
    : QMainWindow(parent),
      arguments_(std::move(arguments)),
      questions_(std::make_unique<DialogQuestions>(seam, *this)),
      view_(std::make_unique<MainWindowView>(*this, controls_)),
      editor_(std::make_unique<editor::Editor>(editor::programFolders(), *questions_, *questions_, *view_,
                                               editor::languageOfSystem(editor::kWindowLanguageUnnamed))),
      qtTranslation_(std::make_unique<QtTranslation>()) {
    questions_->useTexts(editor_->texts());
    qtTranslation_->speak(editor_->texts().language());
    members_ = new MemberListModel(editor_->list(), this);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(qtext(editor_->texts(), editor::TextId::ProgramTitle));
    setWindowIcon(QIcon(QStringLiteral(":/morapack.xpm")));
    setFont(windowFont());
    createControls();
    createMenus();
    wireCommands();
    connect(view_.get(), &MainWindowView::languageSwitched, this, [this] { sayTextsAgain(); });
    view_->follow(*editor_, *members_);
    // The form's size at first and at the least; larger, the list grows with it.
    setMinimumSize(editor::kMainClientWidth, menuBar()->sizeHint().height() + editor::kMainClientHeight);
    resize(minimumSize());
    setAcceptDrops(true);
    dragOut_ = new MemberDragOut(*editor_, *controls_.memberList);
    editor_->run([this] { startUp(); });
}

MainWindow::~MainWindow() = default;

namespace {

// The Language menu's check mark: at the language the user chose, else at the system's.
void checkChosenLanguage(const MainWindowControls& c, std::optional<editor::Language> chosen) {
    c.systemLanguageAction->setChecked(!chosen);
    c.japaneseAction->setChecked(chosen == editor::Language::Japanese);
    c.englishAction->setChecked(chosen == editor::Language::English);
}

}  // namespace

void MainWindow::sayTextsAgain() {
    controlTexts_->sayAgain();
    qtTranslation_->speak(editor_->texts().language());
    checkChosenLanguage(controls_, editor_->chosenLanguage());
    if (preview_) preview_->sayAgain();
}

namespace {

// Fits a caption that is wider than its button: in a smaller font, down to a size that
// still reads; then on two lines, broken at the blank nearest its middle, where the
// button is tall enough; what is still too wide is shortened at the end of its words,
// a closing access key "(&X)" kept whole. The button's tool tip is then the whole
// caption.
void fitCaption(QPushButton& button) {
    // The form's font is set in pixels (12); 9 pixels still read.
    constexpr int kSmallestPixelSize = 9;
    const QString caption = button.text();
    const QString shown = QString(caption).remove(QRegularExpression(QStringLiteral("&(?!&)")));
    const int room = button.width() - 10;
    if (button.fontMetrics().horizontalAdvance(shown) <= room) return;
    button.setToolTip(shown);
    auto widest = [](const QFontMetrics& metrics, const QString& text) {
        int width = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            width = std::max(width, metrics.horizontalAdvance(QString(line).remove(QLatin1Char('&'))));
        return width;
    };
    // The caption broken in two at the blank nearest its middle.
    QString twoLines;
    int bestDistance = int(caption.size());
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] != QLatin1Char(' ') || std::abs(i - int(caption.size()) / 2) >= bestDistance) continue;
        bestDistance = std::abs(i - int(caption.size()) / 2);
        twoLines = caption.left(i) + QLatin1Char('\n') + caption.mid(i + 1);
    }
    QFont font = button.font();
    const int startSize = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    for (int size = startSize - 1; size >= kSmallestPixelSize; --size) {
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance(shown) <= room) {
            button.setFont(font);
            return;
        }
        if (!twoLines.isEmpty() && widest(metrics, twoLines) <= room &&
            2 * metrics.lineSpacing() <= button.height() - 2) {
            button.setFont(font);
            button.setText(twoLines);
            return;
        }
    }
    button.setFont(font);
    const QFontMetrics metrics(font);
    static const QRegularExpression accessKey(QStringLiteral("\\s*\\(&.\\)$"));
    const QRegularExpressionMatch key = accessKey.match(caption);
    const QString words = key.hasMatch() ? caption.left(key.capturedStart()) : caption;
    const QString tail = key.hasMatch() ? key.captured() : QString();
    const QString shownTail = QString(tail).remove(QLatin1Char('&'));
    const QString fitted = metrics.elidedText(words, Qt::ElideRight, room - metrics.horizontalAdvance(shownTail));
    button.setText(fitted + tail);
}

}  // namespace

void MainWindow::createControls() {
    using editor::TextId;
    controlTexts_ = std::make_unique<ControlTexts>(editor_->texts(), fitCaption);
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(client);

    // The controls move whenever the client area changes its size.
    client->installEventFilter(this);

    using editor::MainButton;
    struct ButtonPlace {
        QPushButton** field;
        const char* name;
        TextId caption;
        MainButton which;
    };
    MainWindowControls& c = controls_;
    const ButtonPlace buttons[] = {
        {&c.newButton, "New1", TextId::NewButton, MainButton::New},
        {&c.openButton, "Open1", TextId::OpenButton, MainButton::Open},
        {&c.addButton, "Add1", TextId::AddButton, MainButton::Add},
        {&c.renameButton, "Rename1", TextId::RenameButton, MainButton::Rename},
        {&c.deleteButton, "Delete1", TextId::DeleteButton, MainButton::Delete},
        {&c.saveButton, "Save1", TextId::SaveButton, MainButton::Save},
        {&c.saveAsButton, "SaveAs1", TextId::SaveAsButton, MainButton::SaveAs},
        {&c.closeButton, "Close1", TextId::CloseButton, MainButton::Close},
        {&c.exitButton, "Exit1", TextId::ExitButton, MainButton::Exit},
        {&c.listButton, "List1", TextId::ListButton, MainButton::List},
    };
    const editor::MainWindowLayout initial = editor::mainWindowLayout(editor::kMainClientWidth, editor::kMainClientHeight);
    for (const auto& place : buttons) {
        auto* button = new QPushButton(client);
        button->setObjectName(QString::fromLatin1(place.name));
        const editor::ScreenRect& rect = initial.button(place.which);
        button->setGeometry(rect.left, rect.top, rect.width, rect.height);
        button->setAutoDefault(false);
        // Enter presses the focused button, as on Windows (Qt's buttons outside a
        // dialog take only Space).
        button->installEventFilter(this);
        // The buttons keep the form's size. A caption wider than its button
        // ("Save Wendo List (&J)") would be cut on both sides of its middle: it is
        // drawn smaller, on two lines, or at last shortened at its end with its access
        // key kept, so that it reads from its start. In every language.
        controlTexts_->add(button, place.caption);
        *place.field = button;
    }

    c.memberList = new MemberListView(*members_, client);
    c.memberList->setObjectName(QStringLiteral("ListBox1"));
    c.memberList->setGeometry(initial.memberList.left, initial.memberList.top, initial.memberList.width,
                              initial.memberList.height);
    c.memberList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    c.memberList->viewport()->installEventFilter(this);
    c.memberList->installEventFilter(this);

    // Tab order as in the form: the ten buttons, then the list.
    QWidget* order[] = {c.newButton,    c.openButton,  c.addButton,  c.renameButton, c.deleteButton, c.saveButton,
                        c.saveAsButton, c.closeButton, c.exitButton, c.listButton,   c.memberList};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    c.statusBar = new QStatusBar(this);
    c.statusBar->setObjectName(QStringLiteral("StatusBar1"));
    c.statusBar->setSizeGripEnabled(false);
    c.statusBar->setFixedHeight(editor::kStatusBarHeight);
    c.selectionStatus = new QLabel(c.statusBar);
    c.selectionStatus->setObjectName(QStringLiteral("StatusPanel0"));
    c.selectionStatus->setFixedWidth(200);
    c.memberStatus = new QLabel(c.statusBar);
    c.memberStatus->setObjectName(QStringLiteral("StatusPanel1"));
    // The last panel reaches to the bar's right edge, as the last part of a Windows
    // status bar does, so its text is not cut at 50 pixels.
    c.memberStatus->setMinimumWidth(50);
    c.statusBar->addWidget(c.selectionStatus);
    c.statusBar->addWidget(c.memberStatus, 1);
    setStatusBar(c.statusBar);
}

void MainWindow::createMenus() {
    using editor::TextId;
    auto makeAction = [this](QMenu* menu, QAction** field, const char* name, TextId caption,
                             const QKeySequence& shortcut) {
        auto* action = new QAction(this);
        controlTexts_->add(action, caption);
        action->setObjectName(QString::fromLatin1(name));
        if (!shortcut.isEmpty()) action->setShortcut(shortcut);
        menu->addAction(action);
        *field = action;
    };
    auto separator = [](QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(QString::fromLatin1(name)); };

    MainWindowControls& c = controls_;
    c.fileMenu = menuBar()->addMenu(QString());
    controlTexts_->add(c.fileMenu, TextId::FileMenu);
    c.fileMenu->setObjectName(QStringLiteral("File1"));
    makeAction(c.fileMenu, &c.newAction, "New2", TextId::NewMenuItem, QKeySequence(Qt::CTRL | Qt::Key_N));
    makeAction(c.fileMenu, &c.openAction, "Open2", TextId::OpenMenuItem, QKeySequence(Qt::CTRL | Qt::Key_O));
    makeAction(c.fileMenu, &c.saveAction, "Save2", TextId::SaveMenuItem, QKeySequence(Qt::CTRL | Qt::Key_S));
    makeAction(c.fileMenu, &c.saveAsAction, "SaveAs2", TextId::SaveAsMenuItem, {});
    makeAction(c.fileMenu, &c.closeAction, "Close2", TextId::CloseMenuItem, QKeySequence(Qt::CTRL | Qt::Key_W));
    separator(c.fileMenu, "N1");
    makeAction(c.fileMenu, &c.listAction, "List2", TextId::ListMenuItem, {});
    separator(c.fileMenu, "N2");
    makeAction(c.fileMenu, &c.exitAction, "Exit2", TextId::ExitMenuItem, QKeySequence(Qt::ALT | Qt::Key_F4));

    c.editMenu = menuBar()->addMenu(QString());
    controlTexts_->add(c.editMenu, TextId::EditMenu);
    c.editMenu->setObjectName(QStringLiteral("Edit1"));
    makeAction(c.editMenu, &c.addAction, "Add2", TextId::AddMenuItem, QKeySequence(Qt::Key_Insert));
    makeAction(c.editMenu, &c.renameAction, "Rename2", TextId::RenameMenuItem, QKeySequence(Qt::CTRL | Qt::Key_R));
    makeAction(c.editMenu, &c.deleteAction, "Delete2", TextId::DeleteMenuItem, QKeySequence(Qt::Key_Delete));
    makeAction(c.editMenu, &c.extractAction, "Extract2", TextId::ExtractMenuItem, QKeySequence(Qt::CTRL | Qt::Key_E));
    separator(c.editMenu, "N3");
    makeAction(c.editMenu, &c.selectAllAction, "SelectAll2", TextId::SelectAllMenuItem, QKeySequence(Qt::CTRL | Qt::Key_A));
    makeAction(c.editMenu, &c.invertAction, "SelectTurn2", TextId::InvertMenuItem, {});
    makeAction(c.editMenu, &c.selectMatchingAction, "SelectMatch2", TextId::SelectMatchingMenuItem,
               QKeySequence(Qt::CTRL | Qt::Key_M));
    separator(c.editMenu, "N5");
    makeAction(c.editMenu, &c.previewAction, "Preview2", TextId::PreviewMenuItem, QKeySequence(Qt::Key_F3));
    c.previewAction->setCheckable(true);

    // The language: the system's unless the user chose one (kept in the settings file).
    c.languageMenu = menuBar()->addMenu(QString());
    c.languageMenu->setObjectName(QStringLiteral("Language1"));
    controlTexts_->add(c.languageMenu, TextId::LanguageMenu);
    auto* languages = new QActionGroup(this);
    makeAction(c.languageMenu, &c.systemLanguageAction, "LanguageSystem", TextId::SystemLanguageItem, {});
    c.languageMenu->addSeparator();
    makeAction(c.languageMenu, &c.japaneseAction, "LanguageJapanese", TextId::JapaneseItem, {});
    makeAction(c.languageMenu, &c.englishAction, "LanguageEnglish", TextId::EnglishItem, {});
    for (QAction* action : {c.systemLanguageAction, c.japaneseAction, c.englishAction}) {
        action->setCheckable(true);
        languages->addAction(action);
    }
    c.systemLanguageAction->setChecked(true);

    // The popup's shortcuts are those of its main-menu twins; the twins, which live in
    // the window, are the ones that take the keys.
    c.popupMenu = new QMenu(this);
    c.popupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    makeAction(c.popupMenu, &c.popupAddAction, "Add3", TextId::AddPopupItem, QKeySequence(Qt::Key_Insert));
    makeAction(c.popupMenu, &c.popupRenameAction, "Rename3", TextId::RenameMenuItem, QKeySequence(Qt::CTRL | Qt::Key_R));
    makeAction(c.popupMenu, &c.popupDeleteAction, "Delete3", TextId::DeleteMenuItem, QKeySequence(Qt::Key_Delete));
    makeAction(c.popupMenu, &c.popupExtractAction, "Extract3", TextId::ExtractMenuItem,
               QKeySequence(Qt::CTRL | Qt::Key_E));
    separator(c.popupMenu, "N4");
    makeAction(c.popupMenu, &c.popupSelectAllAction, "SelectAll1", TextId::SelectAllMenuItem,
               QKeySequence(Qt::CTRL | Qt::Key_A));
    makeAction(c.popupMenu, &c.popupInvertAction, "SelectTurn1", TextId::InvertPopupItem, {});
    makeAction(c.popupMenu, &c.popupSelectMatchingAction, "SelectMatch1", TextId::SelectMatchingMenuItem,
               QKeySequence(Qt::CTRL | Qt::Key_M));
    separator(c.popupMenu, "N6");
    makeAction(c.popupMenu, &c.popupPreviewAction, "Preview3", TextId::PreviewMenuItem, QKeySequence(Qt::Key_F3));
    c.popupPreviewAction->setCheckable(true);
    for (QAction* action : c.popupMenu->actions()) action->setShortcutContext(Qt::WidgetShortcut);
}

void MainWindow::layOutControls() {
    // The client area of the form holds the status bar, which the main window lays out
    // below its central widget.
    const QWidget* client = centralWidget();
    const editor::MainWindowLayout layout =
        editor::mainWindowLayout(client->width(), client->height() + controls_.statusBar->height());
    const auto place = [](QWidget* widget, const editor::ScreenRect& rect) {
        widget->setGeometry(rect.left, rect.top, rect.width, rect.height);
    };
    const MainWindowControls& c = controls_;
    QPushButton* const buttons[] = {c.newButton,  c.openButton,   c.addButton,   c.renameButton, c.deleteButton,
                                    c.saveButton, c.saveAsButton, c.closeButton, c.exitButton,   c.listButton};
    for (int i = 0; i < editor::kMainButtonCount; ++i) place(buttons[i], layout.buttons[std::size_t(i)]);
    place(c.memberList, layout.memberList);
}

std::vector<bool> MainWindow::selection() const { return selectedLineMarks(*controls_.memberList); }

void MainWindow::wireCommands() {
    // Each command runs through the editor, which refuses it while another one works.
    auto bind = [this](std::initializer_list<QObject*> senders, const std::function<void()>& command) {
        for (QObject* sender : senders) {
            const auto run = [this, command] { editor_->run(command); };
            if (auto* button = qobject_cast<QPushButton*>(sender)) connect(button, &QPushButton::clicked, this, run);
            else if (auto* action = qobject_cast<QAction*>(sender)) connect(action, &QAction::triggered, this, run);
        }
    };
    editor::Editor& e = *editor_;
    const MainWindowControls& c = controls_;
    bind({c.newButton, c.newAction}, [&e] { e.newArchive(); });
    bind({c.openButton, c.openAction}, [&e] { e.openFromDialog(); });
    bind({c.addButton, c.addAction, c.popupAddAction}, [&e] { e.addFromDialog(); });
    bind({c.renameButton, c.renameAction, c.popupRenameAction}, [this, &e] { e.renameSelected(selection()); });
    bind({c.deleteButton, c.deleteAction, c.popupDeleteAction}, [this, &e] { e.deleteSelected(selection()); });
    bind({c.extractAction, c.popupExtractAction}, [this, &e] { e.extractSelected(selection()); });
    bind({c.saveButton, c.saveAction}, [&e] { e.save(); });
    bind({c.saveAsButton, c.saveAsAction}, [&e] { e.saveAs(); });
    bind({c.closeButton, c.closeAction}, [&e] { e.closeArchive(); });
    bind({c.exitButton, c.exitAction}, [this] { close(); });
    bind({c.listButton, c.listAction}, [&e] { e.exportList(); });
    bind({c.selectAllAction, c.popupSelectAllAction}, [&e] { e.selectAll(); });
    bind({c.invertAction, c.popupInvertAction}, [this, &e] { e.invertSelection(selection()); });
    bind({c.selectMatchingAction, c.popupSelectMatchingAction}, [this, &e] { e.selectMatching(selection()); });
    bind({c.systemLanguageAction}, [&e] { e.chooseLanguage(std::nullopt); });
    bind({c.japaneseAction}, [&e] { e.chooseLanguage(editor::Language::Japanese); });
    bind({c.englishAction}, [&e] { e.chooseLanguage(editor::Language::English); });
    // The preview is only a view: it opens and closes also while a command works.
    for (QAction* a : {c.previewAction, c.popupPreviewAction}) connect(a, &QAction::triggered, this, [this] { togglePreview(); });
}

void MainWindow::startUp() {
    // The window stands where the system put it; a stored position moves it, kept on
    // the screen at the bottom and right edges only.
    const QRect frame = frameGeometry();
    editor::StoredPlace place{x(), y(), false};
    editor_->startUp(place);
    checkChosenLanguage(controls_, editor_->chosenLanguage());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QRect available = screen ? screen->availableGeometry() : area;
    // The size it was left at, on this screen.
    const int menuHeight = menuBar()->sizeHint().height();
    const QSize decorations = frame.size() - QMainWindow::size();
    const editor::MainWindowSize size = editor::mainWindowSizeAtStart(
        editor_->settings().mainWindowSize,
        {available.left(), available.top(), available.width() - decorations.width(),
         available.height() - decorations.height() - menuHeight});
    resize(size.clientWidth, menuHeight + size.clientHeight);
    const QSize frameSize = QMainWindow::size() + decorations;
    if (const std::optional<editor::ScreenRect> moved =
            editor::mainWindowPlaceAtStart(place, {x(), y(), frameSize.width(), frameSize.height()},
                                           {area.left(), area.top(), area.width(), area.height()}))
        move(moved->left, moved->top);
    if (size.maximised) setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::firstActivation() {
    if (arguments_.isEmpty()) return;
    std::vector<std::string> arguments;
    for (const QString& argument : arguments_) arguments.push_back(utf8(argument));
    // The list repaints once, when the whole command line is done.
    view_->holdRepaints(true);
    struct Release {
        MainWindowView& view;
        ~Release() { view.holdRepaints(false); }
    } release{*view_};
    // The window closes once the whole command line has been worked through.
    if (editor_->runCommandLine(arguments)) closeRequested_ = true;
}

void MainWindow::togglePreview() {
    if (!preview_) {
        std::optional<QRect> lastPlace;
        if (const std::optional<editor::ScreenRect>& place = editor_->settings().previewPlace)
            lastPlace = QRect(place->left, place->top, place->width, place->height);
        preview_ = new PreviewWindow(*this, *editor_, *members_, *controls_.memberList->selectionModel(), lastPlace);
        connect(preview_, &PreviewWindow::visibilityChanged, this, [this](bool visible) {
            controls_.previewAction->setChecked(visible);
            controls_.popupPreviewAction->setChecked(visible);
        });
    }
    if (preview_->isVisible()) {
        preview_->hide();
    } else {
        preview_->show();
        preview_->raise();
    }
}

void MainWindow::showPopupMenu(const QPoint& position) {
    // The position is in the list's viewport, where the lines are drawn.
    controls_.popupMenu->popup(controls_.memberList->viewport()->mapToGlobal(position));
}

// ---- Window events ----------------------------------------------------------------

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!activated_) {
        activated_ = true;
        // The first activation works the command line through, once the window shows.
        QTimer::singleShot(0, this, [this] {
            editor_->run([this] { firstActivation(); });
            // A save-and-close of the command line closes the window only now, after
            // the handler has worked through every argument.
            if (closeRequested_) close();
            emit activationFinished();
        });
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window's size, and the preview's place, go into the settings with the rest;
    // a maximised window keeps the size it comes back to.
    const QRect normal = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    editor_->settings().mainWindowSize =
        editor::MainWindowSize{normal.width(), normal.height() - menuBar()->sizeHint().height(), isMaximized()};
    if (preview_) {
        const QRect place = preview_->place();
        editor_->settings().previewPlace = editor::ScreenRect{place.left(), place.top(), place.width(), place.height()};
    }
    if (!editor_->closeWindow(x(), y())) {
        event->ignore();
        return;
    }
    event->accept();
}

namespace {

// A drop only ever copies: the originals stay where they are, whatever the source
// proposes (a file manager deletes its files after a drop accepted as a move). A
// source that cannot copy is refused.
bool acceptAsCopy(QDropEvent* event) {
    if (!event->mimeData()->hasUrls() || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Members dragged out of the list are not dropped back into it.
    if (editor_->busy() || event->source() != nullptr) event->ignore();
    else acceptAsCopy(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (editor_->busy() || event->source() != nullptr) event->ignore();
    else acceptAsCopy(event);
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (event->source() != nullptr) {
        event->ignore();
        return;
    }
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(utf8(url.toLocalFile()));
    if (paths.empty() || !acceptAsCopy(event)) return;
    editor_->run([this, &paths] { editor_->dropFiles(paths); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize) layOutControls();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            if (button->isEnabled()) button->animateClick();
            return true;
        }
    }
    MemberListView* list = controls_.memberList;
    if (list && watched == list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            // The right button opens the popup on release and never changes the selection.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) return true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::RightButton) return false;
            const QPoint position = mouse->position().toPoint();
            editor_->run([this, position] { showPopupMenu(position); });
            return true;
        }
    } else if (list && watched == list && event->type() == QEvent::ShortcutOverride) {
        // Ctrl+A belongs to Select all, not to the list's own select-everything, which
        // would bypass the command's own state and status text.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::SelectAll)) {
            key->ignore();
            return true;
        }
    } else if (list && watched == list && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
