// What the window shows of the document: the command groups its state and the
// selection enable, the caption, and the list of another archive.

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>

#include <initializer_list>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "platform/paths.h"

const char* const kNoArchiveCaption = "MoraPack v.1.04 (eng) ";
const char* const kUntitledCaption = "無題 - MoraPack v.1.04";
const char* const kCaptionSuffix = " - MoraPack v.1.04";

CommandState MainWindow::commandState() const { return commandStateFor(document_.state(), hasSelection()); }

void MainWindow::showCommandState() {
    auto set = [](std::initializer_list<QObject*> group, bool enabled) {
        for (QObject* member : group) {
            if (auto* widget = qobject_cast<QWidget*>(member)) widget->setEnabled(enabled);
            else if (auto* action = qobject_cast<QAction*>(member)) action->setEnabled(enabled);
        }
    };
    const CommandState state = commandState();
    set({Save1, Save2}, state.save);
    set({SaveAs1, SaveAs2}, state.saveAs);
    set({List1, List2}, state.exportList);
    set({Add1, Add2, Add3}, state.add);
    // Extract follows the selection exactly as Rename and Delete do.
    set({Rename1, Rename2, Rename3, Delete1, Delete2, Delete3, Extract2, Extract3}, state.selectedMembers);
    set({Close1, Close2}, state.close);
    set({SelectAll1, SelectAll2, SelectTurn1, SelectTurn2, SelectMatch1, SelectMatch2}, state.selection);
    ListBox1->setEnabled(state.memberList);
}

void MainWindow::setMainCaption(const QString& text) {
    // The application title follows the caption (as read back from the window). It is
    // not Qt's application display name: Qt appends that to every other window's
    // title, and each dialog and box has a title of its own.
    setWindowTitle(text);
    setApplicationTitle(windowTitle());
}

void MainWindow::showCaption() {
    if (!document_.isOpen()) setMainCaption(QString::fromUtf8(kNoArchiveCaption));
    else if (document_.isUntitled()) setMainCaption(QString::fromUtf8(kUntitledCaption));
    else setMainCaption(QString::fromStdString(platform::fileNamePart(document_.path())) + QString::fromUtf8(kCaptionSuffix));
}

void MainWindow::showNewArchive() {
    if (document_.isOpen()) {
        refreshList();
        return;
    }
    members_.clear();
    StatusPanel0->clear();
    StatusPanel1->clear();
}

void MainWindow::followDocument() {
    connect(&document_, &Document::failed, this, &MainWindow::showFailure);
    connect(&document_, &Document::archiveReplaced, this, &MainWindow::showNewArchive);
    connect(&document_, &Document::pathChanged, this, &MainWindow::showCaption);
    connect(&document_, &Document::stateChanged, this, [this] {
        showCaption();
        showCommandState();
    });
    // The commands that work on selected members follow the selection, whoever
    // changes it, and the list's rows after each rebuild.
    connect(&members_, &MemberListModel::modelReset, this, &MainWindow::showCommandState);
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MainWindow::showCommandState);
}
