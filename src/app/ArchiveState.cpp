// What the window shows of its archive's state: the command groups each event turns
// on and off, the caption, and the moves between no archive, a new one and an opened
// one.

#include <QAction>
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

void MainWindow::updateCommandState(CommandEvent event) {
    auto set = [](std::initializer_list<QObject*> group, bool enabled) {
        for (QObject* member : group) {
            if (auto* widget = qobject_cast<QWidget*>(member)) widget->setEnabled(enabled);
            else if (auto* action = qobject_cast<QAction*>(member)) action->setEnabled(enabled);
        }
    };
    auto save = [&](bool on) { set({Save1, Save2}, on); };
    auto saveAs = [&](bool on) { set({SaveAs1, SaveAs2}, on); };
    auto list = [&](bool on) { set({List1, List2}, on); };
    auto add = [&](bool on) { set({Add1, Add2, Add3}, on); };
    auto rename = [&](bool on) { set({Rename1, Rename2, Rename3}, on); };
    auto remove = [&](bool on) { set({Delete1, Delete2, Delete3}, on); };
    // Extract follows the selection exactly as Rename and Delete do.
    auto extract = [&](bool on) { set({Extract2, Extract3}, on); };
    auto close = [&](bool on) { set({Close1, Close2}, on); };
    auto selection = [&](bool on) { set({SelectAll1, SelectAll2, SelectTurn1, SelectTurn2, SelectMatch1, SelectMatch2}, on); };
    auto listBox = [&](bool on) { ListBox1->setEnabled(on); };
    const bool members = hasMembers();
    const bool selected = hasSelection();

    switch (event) {
    case CommandEvent::NoArchive:
        save(false), saveAs(false), list(false), add(false), rename(false), remove(false), extract(false), close(false),
            selection(false), listBox(false);
        session_.setModified(false);
        break;
    case CommandEvent::NewArchive:
        save(false), saveAs(false), list(false), add(true), rename(false), remove(false), extract(false), close(true),
            selection(false), listBox(true);
        session_.setModified(false);
        break;
    case CommandEvent::ArchiveOpened:
        save(false), saveAs(true), list(true), add(true), rename(false), remove(false), extract(false), close(true),
            selection(members), listBox(true);
        session_.setModified(false);
        break;
    case CommandEvent::MembersAdded:
        save(true), saveAs(true), list(true), rename(selected), remove(selected), extract(selected), selection(true);
        session_.setModified(true);
        break;
    case CommandEvent::MembersRenamed:
        save(true);
        session_.setModified(true);
        break;
    case CommandEvent::MembersDeleted:
        save(members), saveAs(members), list(members), rename(false), remove(false), extract(false), selection(members);
        session_.setModified(members);
        break;
    case CommandEvent::ArchiveSaved:
        save(false);
        session_.setModified(false);
        break;
    case CommandEvent::SelectionChanged:
        rename(selected), remove(selected), extract(selected);
        break;
    case CommandEvent::AllSelected:
        rename(true), remove(true), extract(true);
        break;
    case CommandEvent::BatchFinished:
        save(members), saveAs(members), list(members), add(true), rename(selected), remove(selected), extract(selected),
            close(true), selection(members), listBox(true);
        if (!members) session_.setModified(false);
        break;
    }
}

void MainWindow::setMainCaption(const QString& text) {
    // The application title follows the caption (as read back from the window). It is
    // not Qt's application display name: Qt appends that to every other window's
    // title, and each dialog and box has a title of its own.
    setWindowTitle(text);
    setApplicationTitle(windowTitle());
}

void MainWindow::showCaption() {
    if (!table_) setMainCaption(QString::fromUtf8(kNoArchiveCaption));
    else if (tableFilePath().empty()) setMainCaption(QString::fromUtf8(kUntitledCaption));
    else setMainCaption(QString::fromStdString(platform::fileNamePart(tableFilePath())) + QString::fromUtf8(kCaptionSuffix));
}

void MainWindow::archiveOpened() {
    updateCommandState(CommandEvent::ArchiveOpened);
    showCaption();
}

void MainWindow::archiveStarted() {
    updateCommandState(CommandEvent::NewArchive);
    showCaption();
}

void MainWindow::archiveCleared() {
    // The staged copies go with the archive; the pair on disk is never touched here.
    session_.discard();
    updateCommandState(CommandEvent::NoArchive);
    members_.clear();
    StatusPanel0->clear();
    StatusPanel1->clear();
    showCaption();
}
