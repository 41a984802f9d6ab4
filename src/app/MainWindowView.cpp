#include "app/MainWindowView.h"

#include <QAction>
#include <QItemSelection>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>

#include <algorithm>
#include <initializer_list>

#include "app/Application.h"
#include "app/ListSelection.h"
#include "app/MainWindowControls.h"
#include "app/MemberListModel.h"
#include "app/MemberListView.h"
#include "app/QtText.h"
#include "editor/editor.h"

MainWindowView::MainWindowView(QWidget& window, const MainWindowControls& controls)
    : window_(window), controls_(controls) {}

void MainWindowView::follow(editor::Editor& editor, MemberListModel& members) {
    editor_ = &editor;
    members_ = &members;
    connect(controls_.memberList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindowView::reportSelection);
}

void MainWindowView::reportSelection() {
    if (editor_) editor_->selectionChanged(selectedMemberCount(*controls_.memberList));
}

void MainWindowView::holdRepaints(bool hold) {
    repaintsHeld_ += hold ? 1 : -1;
    controls_.memberList->setUpdatesEnabled(repaintsHeld_ == 0);
}

void MainWindowView::listAboutToChange() {
    MemberListView& list = *controls_.memberList;
    topRow_ = std::max(list.firstVisibleRow(), 0);
    list.setUpdatesEnabled(false);
    members_->beginReload();
}

void MainWindowView::listChanged(const editor::ListChange& change) {
    MemberListView& list = *controls_.memberList;
    {
        // The program's own change: the list's click handler does not see it.
        const QSignalBlocker blocker(&list);
        members_->endReload();
        // Runs of rows (they come ascending) become one range each.
        QItemSelection selection;
        const std::vector<int>& rows = change.selectedRows;
        for (std::size_t first = 0; first < rows.size();) {
            std::size_t last = first;
            while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1) ++last;
            selection.select(members_->index(rows[first]), members_->index(rows[last]));
            first = last + 1;
        }
        if (!selection.isEmpty()) list.selectionModel()->select(selection, QItemSelectionModel::Select);
    }
    int row = -1;
    if (change.scroll == editor::ListChange::Scroll::Top) row = 0;
    else if (change.scroll == editor::ListChange::Scroll::KeepFirstVisible) row = std::min(topRow_, list.count() - 1);
    if (row >= 0 && list.count() > 0) list.scrollToRow(row, QAbstractItemView::PositionAtTop);
    list.setUpdatesEnabled(repaintsHeld_ == 0);
    // The reload emptied the selection without a word.
    reportSelection();
}

void MainWindowView::selectionReplaced(const std::vector<bool>& marks) {
    replaceLineSelection(*controls_.memberList, marks);
}

void MainWindowView::commandStateChanged(const editor::CommandState& state) {
    auto set = [](std::initializer_list<QObject*> group, bool enabled) {
        for (QObject* member : group) {
            if (auto* widget = qobject_cast<QWidget*>(member)) widget->setEnabled(enabled);
            else if (auto* action = qobject_cast<QAction*>(member)) action->setEnabled(enabled);
        }
    };
    const MainWindowControls& c = controls_;
    set({c.saveButton, c.saveAction}, state.save);
    set({c.saveAsButton, c.saveAsAction}, state.saveAs);
    set({c.listButton, c.listAction}, state.exportList);
    set({c.addButton, c.addAction, c.popupAddAction}, state.add);
    // Extract follows the selection exactly as Rename and Delete do.
    set({c.renameButton, c.renameAction, c.popupRenameAction, c.deleteButton, c.deleteAction, c.popupDeleteAction,
         c.extractAction, c.popupExtractAction},
        state.selectedMembers);
    set({c.closeButton, c.closeAction}, state.close);
    set({c.selectAllAction, c.popupSelectAllAction, c.invertAction, c.popupInvertAction, c.selectMatchingAction,
         c.popupSelectMatchingAction},
        state.selection);
    c.memberList->setEnabled(state.memberList);
}

void MainWindowView::captionChanged(const std::string& caption) {
    // The application title follows the caption (as read back from the window). It is
    // not Qt's application display name: Qt appends that to every other window's
    // title, and each dialog and box has a title of its own.
    window_.setWindowTitle(qtext(caption));
    setApplicationTitle(window_.windowTitle());
}

void MainWindowView::statusChanged(const editor::StatusTexts& texts) {
    if (texts.selection.empty()) controls_.selectionStatus->clear();
    else controls_.selectionStatus->setText(qtext(texts.selection));
    if (texts.members.empty()) controls_.memberStatus->clear();
    else controls_.memberStatus->setText(qtext(texts.members));
}

void MainWindowView::noticeShown(const std::string& text) {
    // Long enough to be read, then the two status texts show again.
    constexpr int kNoticeMilliseconds = 15000;
    controls_.statusBar->showMessage(qtext(text), kNoticeMilliseconds);
}

void MainWindowView::languageChanged() { emit languageSwitched(); }
