// The main window: its controls and menus, how each command is wired to them and run
// one at a time, its boxes, and its own events (show, close, drag and drop).

#include "app/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "app/Application.h"
#include "archive/pair_files.h"
#include "archive/save_recovery.h"
#include "app/DialogSeam.h"
#include "app/MemberListView.h"
#include "app/WindowFont.h"
#include "app/commands/DragOut.h"

namespace {

constexpr int kClientWidth = 435;
constexpr int kClientHeight = 343;
constexpr int kStatusBarHeight = 22;

}  // namespace

MainWindow::MainWindow(DialogSeam& seam, QStringList arguments, QWidget* parent)
    : QMainWindow(parent), seam_(seam), arguments_(std::move(arguments)) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("MoraPack v.1.04"));
    setWindowIcon(QIcon(QStringLiteral(":/morapack.xpm")));
    setFont(windowFont());
    createControls();
    createMenus();
    wireCommands();
    followDocument();
    setFixedSize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);
    setAcceptDrops(true);
    dragOut_ = installMemberDragOut(*this);
    try {
        startUp();
    } catch (const std::exception& error) {
        errorBox(QString::fromUtf8(error.what()), windowTitle());
    }
}

MainWindow::~MainWindow() = default;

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
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(client);

    struct ButtonPlace {
        QPushButton** field;
        const char* name;
        const char* caption;
        int top;
    };
    const ButtonPlace buttons[] = {
        {&New1, "New1", "(&N)ew", 4},          {&Open1, "Open1", "(&O)pen ", 36},
        {&Add1, "Add1", "(&A)dd", 69},         {&Rename1, "Rename1", "(&R)ename", 101},
        {&Delete1, "Delete1", "(&D)elete", 134}, {&Save1, "Save1", "(&S)ave", 166},
        {&SaveAs1, "SaveAs1", "Save as ", 199}, {&Close1, "Close1", "(&C)lose  ", 231},
        {&Exit1, "Exit1", "E(&x)it ", 264},    {&List1, "List1", "Save Wendo List (&J)", 296},
    };
    for (const auto& place : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(place.caption), client);
        button->setObjectName(QString::fromLatin1(place.name));
        button->setGeometry(352, place.top, 75, 25);
        button->setAutoDefault(false);
        // The buttons keep the form's size. A caption wider than its button
        // ("Save Wendo List (&J)") would be cut on both sides of its middle: it is
        // drawn smaller, on two lines, or at last shortened at its end with its access
        // key kept, so that it reads from its start.
        fitCaption(*button);
        *place.field = button;
    }

    ListBox1 = new MemberListView(members_, client);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(12, 4, 333, 317);
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->viewport()->installEventFilter(this);
    ListBox1->installEventFilter(this);

    // Tab order as in the form: the ten buttons, then the list.
    QWidget* order[] = {New1, Open1, Add1, Rename1, Delete1, Save1, SaveAs1, Close1, Exit1, List1, ListBox1};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(kStatusBarHeight);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(200);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    // The last panel reaches to the bar's right edge, as the last part of a Windows
    // status bar does, so its text is not cut at 50 pixels.
    StatusPanel1->setMinimumWidth(50);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);
    setStatusBar(StatusBar1);
}

void MainWindow::createMenus() {
    auto makeAction = [this](QMenu* menu, QAction** field, const char* name, const char* caption,
                             const QKeySequence& shortcut) {
        auto* action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        if (!shortcut.isEmpty()) action->setShortcut(shortcut);
        menu->addAction(action);
        *field = action;
    };
    auto separator = [](QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(QString::fromLatin1(name)); };

    File1 = menuBar()->addMenu(QStringLiteral("(&F)ile "));
    File1->setObjectName(QStringLiteral("File1"));
    makeAction(File1, &New2, "New2", "(&N)ew      ", QKeySequence(Qt::CTRL | Qt::Key_N));
    makeAction(File1, &Open2, "Open2", "(&O)pen ", QKeySequence(Qt::CTRL | Qt::Key_O));
    makeAction(File1, &Save2, "Save2", "(&S)ave      ", QKeySequence(Qt::CTRL | Qt::Key_S));
    makeAction(File1, &SaveAs2, "SaveAs2", "S(&a)ve as          ", {});
    makeAction(File1, &Close2, "Close2", "(&C)lose", QKeySequence(Qt::CTRL | Qt::Key_W));
    separator(File1, "N1");
    makeAction(File1, &List2, "List2", "Save as Wendo List (&J)", {});
    separator(File1, "N2");
    makeAction(File1, &Exit2, "Exit2", "E(&x)it ", QKeySequence(Qt::ALT | Qt::Key_F4));

    Edit1 = menuBar()->addMenu(QStringLiteral("(&E)dit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    makeAction(Edit1, &Add2, "Add2", "(&A)dd     ", QKeySequence(Qt::Key_Insert));
    makeAction(Edit1, &Rename2, "Rename2", "(&R)ename  ", QKeySequence(Qt::CTRL | Qt::Key_R));
    makeAction(Edit1, &Delete2, "Delete2", "(&D)elete", QKeySequence(Qt::Key_Delete));
    makeAction(Edit1, &Extract2, "Extract2", "Ex(&t)ract...", QKeySequence(Qt::CTRL | Qt::Key_E));
    separator(Edit1, "N3");
    makeAction(Edit1, &SelectAll2, "SelectAll2", "Select (&A)ll ", QKeySequence(Qt::CTRL | Qt::Key_A));
    makeAction(Edit1, &SelectTurn2, "SelectTurn2", "(&I)nvert Selection", {});
    makeAction(Edit1, &SelectMatch2, "SelectMatch2", "Select (&M)atching...", QKeySequence(Qt::CTRL | Qt::Key_M));
    separator(Edit1, "N5");
    makeAction(Edit1, &Preview2, "Preview2", "Pre(&v)iew", QKeySequence(Qt::Key_F3));
    Preview2->setCheckable(true);

    // The popup's shortcuts are those of its main-menu twins; the twins, which live in
    // the window, are the ones that take the keys.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    makeAction(PopupMenu1, &Add3, "Add3", "(&A)dd", QKeySequence(Qt::Key_Insert));
    makeAction(PopupMenu1, &Rename3, "Rename3", "(&R)ename  ", QKeySequence(Qt::CTRL | Qt::Key_R));
    makeAction(PopupMenu1, &Delete3, "Delete3", "(&D)elete", QKeySequence(Qt::Key_Delete));
    makeAction(PopupMenu1, &Extract3, "Extract3", "Ex(&t)ract...", QKeySequence(Qt::CTRL | Qt::Key_E));
    separator(PopupMenu1, "N4");
    makeAction(PopupMenu1, &SelectAll1, "SelectAll1", "Select (&A)ll ", QKeySequence(Qt::CTRL | Qt::Key_A));
    makeAction(PopupMenu1, &SelectTurn1, "SelectTurn1", "(&I)nvert Sel.    ", {});
    makeAction(PopupMenu1, &SelectMatch1, "SelectMatch1", "Select (&M)atching...", QKeySequence(Qt::CTRL | Qt::Key_M));
    separator(PopupMenu1, "N6");
    makeAction(PopupMenu1, &Preview3, "Preview3", "Pre(&v)iew", QKeySequence(Qt::Key_F3));
    Preview3->setCheckable(true);
    for (QAction* action : PopupMenu1->actions()) action->setShortcutContext(Qt::WidgetShortcut);
}

template <typename Handler>
void MainWindow::runCommand(Handler handler) {
    // A command that lets events run (add, drop, save) keeps every other out.
    if (busy()) return;
    try {
        handler();
    } catch (const std::bad_alloc&) {
        errorBox(QString::fromUtf8(archive::textFor(archive::ErrorCode::OutOfMemory).c_str()), windowTitle());
    } catch (const std::exception& error) {
        errorBox(QString::fromUtf8(error.what()), windowTitle());
    }
}

void MainWindow::wireCommands() {
    auto bind = [this](QObject* sender, void (MainWindow::*handler)()) {
        if (auto* button = qobject_cast<QPushButton*>(sender))
            connect(button, &QPushButton::clicked, this, [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
        else if (auto* action = qobject_cast<QAction*>(sender))
            connect(action, &QAction::triggered, this, [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
    };
    for (QObject* o : std::initializer_list<QObject*>{New1, New2}) bind(o, &MainWindow::newArchive);
    for (QObject* o : std::initializer_list<QObject*>{Open1, Open2}) bind(o, &MainWindow::openFromDialog);
    for (QObject* o : std::initializer_list<QObject*>{Add1, Add2, Add3}) bind(o, &MainWindow::addFromDialog);
    for (QObject* o : std::initializer_list<QObject*>{Rename1, Rename2, Rename3}) bind(o, &MainWindow::renameSelected);
    for (QObject* o : std::initializer_list<QObject*>{Delete1, Delete2, Delete3}) bind(o, &MainWindow::deleteSelected);
    for (QObject* o : std::initializer_list<QObject*>{Extract2, Extract3}) bind(o, &MainWindow::extractSelected);
    for (QObject* o : std::initializer_list<QObject*>{Save1, Save2}) bind(o, &MainWindow::save);
    for (QObject* o : std::initializer_list<QObject*>{SaveAs1, SaveAs2}) bind(o, &MainWindow::saveAs);
    for (QObject* o : std::initializer_list<QObject*>{Close1, Close2}) bind(o, &MainWindow::closeOpenArchive);
    for (QObject* o : std::initializer_list<QObject*>{Exit1, Exit2}) bind(o, &MainWindow::exitProgram);
    for (QObject* o : std::initializer_list<QObject*>{List1, List2}) bind(o, &MainWindow::exportList);
    for (QObject* o : std::initializer_list<QObject*>{SelectAll1, SelectAll2}) bind(o, &MainWindow::selectAllMembers);
    for (QObject* o : std::initializer_list<QObject*>{SelectTurn1, SelectTurn2}) bind(o, &MainWindow::invertSelection);
    for (QObject* o : std::initializer_list<QObject*>{SelectMatch1, SelectMatch2}) bind(o, &MainWindow::selectMatching);
    // The preview is only a view: it opens and closes also while a command works.
    for (QAction* a : {Preview2, Preview3}) connect(a, &QAction::triggered, this, [this] { togglePreview(); });
    // Only the user's selection changes reach this: the program's own are made with
    // the list's signals blocked.
    connect(ListBox1, &MemberListView::selectedRowsChanged, this, [this] { runCommand([this] { onSelectionChanged(); }); });
}

// ---- Boxes ------------------------------------------------------------------------

void MainWindow::errorBox(const QString& text, const QString& title) {
    seam_.messageBox(this, text, title, DialogSeam::Icon::Error, DialogSeam::Buttons::Ok);
}

void MainWindow::showFailure(const archive::Failure& failure) {
    const archive::MessageText message = archive::messageFor(failure);
    QString text = QString::fromStdString(message.text);
    // The refusals this program adds name their file: in a drop of thousands of files
    // the user must learn which one stopped it, and a save refused before it wrote
    // anything must say which file stood in its way.
    const bool namesFile = failure.code == archive::ErrorCode::FileTooLarge ||
                           failure.code == archive::ErrorCode::NameNotShiftJis ||
                           failure.code == archive::ErrorCode::EmptyMemberName ||
                           failure.code == archive::ErrorCode::NotRegularFile ||
                           failure.code == archive::ErrorCode::ReadOnlyTarget ||
                           failure.code == archive::ErrorCode::TargetNotReplaceable ||
                           failure.code == archive::ErrorCode::PairAcrossLinks ||
                           failure.code == archive::ErrorCode::LinkLeadsNowhere ||
                           failure.code == archive::ErrorCode::SaveFileAsTable;
    if (namesFile && !failure.path.empty()) text = QString::fromStdString(failure.path) + QStringLiteral("\r\n") + text;
    // A stopped save that nothing settles: the table, its pack and the file that stands
    // in the way are what the user has to look at.
    if (failure.code == archive::ErrorCode::SaveUnproven && !failure.path.empty()) {
        const std::string pack = archive::packPathFor(failure.path);
        const std::string problemFile = archive::fileOfProblem(failure.problem, failure.path);
        std::string files = failure.path + "\r\n" + pack;
        if (problemFile != pack) files += "\r\n" + problemFile;
        text = QString::fromStdString(files) + QStringLiteral("\r\n") + text;
    }
    errorBox(text, QString::fromStdString(message.title));
}

// ---- Window events ----------------------------------------------------------------

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The client area is fixed: 435 x 343 below the menu bar, status bar included.
    const int height = menuBar()->sizeHint().height() + kClientHeight;
    if (size() != QSize(kClientWidth, height)) setFixedSize(kClientWidth, height);
    if (!activated_) {
        activated_ = true;
        // The first activation works the command line through, once the window shows.
        QTimer::singleShot(0, this, [this] {
            runCommand([this] { firstActivation(); });
            // A save-and-close of the command line closes the window only now, after
            // the handler has worked through every argument.
            if (closeRequested_) close();
            emit activationFinished();
        });
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (busy()) {
        event->ignore();
        return;
    }
    bool canClose = true;
    try {
        canClose = document_.close();
    } catch (const std::exception& error) {
        errorBox(QString::fromUtf8(error.what()), windowTitle());
        canClose = table_ == nullptr;
    }
    if (!canClose) {
        event->ignore();
        return;
    }
    // The settings are written once, while the window is still there to show a box.
    if (!settingsWritten_) {
        settingsWritten_ = true;
        try {
            writeSettingsBack();
        } catch (const std::exception& error) {
            errorBox(QString::fromUtf8(error.what()), windowTitle());
        }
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
    if (busy() || event->source() != nullptr) event->ignore();
    else acceptAsCopy(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (busy() || event->source() != nullptr) event->ignore();
    else acceptAsCopy(event);
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (event->source() != nullptr) {
        event->ignore();
        return;
    }
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    if (paths.isEmpty() || !acceptAsCopy(event)) return;
    runCommand([this, &paths] { dropFiles(paths); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            // The right button opens the popup on release and never changes the selection.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) return true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const Qt::MouseButton button = mouse->button();
            const QPoint position = mouse->position().toPoint();
            runCommand([this, button, position] { onListMouseUp(button, position); });
            return button == Qt::RightButton;
        }
    } else if (watched == ListBox1 && event->type() == QEvent::ShortcutOverride) {
        // Ctrl+A belongs to Select all, not to the list's own select-everything, which
        // would bypass the command's own state and status text.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::SelectAll)) {
            key->ignore();
            return true;
        }
    } else if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
