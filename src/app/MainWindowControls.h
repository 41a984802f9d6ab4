#pragma once
// The main window's controls: its buttons, the member list, the status bar's two
// panels and the menus' commands. The window makes them; everything beside it (the
// view of the editor's notifications, the preview, the drag-out gesture, tests) uses
// them through MainWindow::controls(). The controls keep the object names of the
// original form, by which tests and the settings find them:
//
//   object name     member                        object name     member
//   New1            newButton                     New2            newAction
//   Open1           openButton                    Open2           openAction
//   Add1            addButton                     Add2, Add3      addAction, popupAddAction
//   Rename1         renameButton                  Rename2, 3      renameAction, popupRenameAction
//   Delete1         deleteButton                  Delete2, 3      deleteAction, popupDeleteAction
//   Save1           saveButton                    Save2           saveAction
//   SaveAs1         saveAsButton                  SaveAs2         saveAsAction
//   Close1          closeButton                   Close2          closeAction
//   Exit1           exitButton                    Exit2           exitAction
//   List1           listButton                    List2           listAction
//   ListBox1        memberList                    Extract2, 3     extractAction, popupExtractAction
//   StatusBar1      statusBar                     SelectAll2, 1   selectAllAction, popupSelectAllAction
//   StatusPanel0    selectionStatus               SelectTurn2, 1  invertAction, popupInvertAction
//   StatusPanel1    memberStatus                  SelectMatch2, 1 selectMatchingAction, popupSelectMatchingAction
//   File1           fileMenu                      Preview2, 3     previewAction, popupPreviewAction
//   Edit1           editMenu                      PopupMenu1      popupMenu
//   Language1       languageMenu                  LanguageSystem  systemLanguageAction
//   LanguageJapanese japaneseAction               LanguageEnglish englishAction

class QAction;
class QLabel;
class MemberListView;
class QMenu;
class QPushButton;
class QStatusBar;

struct MainWindowControls {
    QPushButton* newButton = nullptr;
    QPushButton* openButton = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* renameButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* saveAsButton = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* exitButton = nullptr;
    QPushButton* listButton = nullptr;
    MemberListView* memberList = nullptr;
    QStatusBar* statusBar = nullptr;
    QLabel* selectionStatus = nullptr;  // selection count, 200 pixels
    QLabel* memberStatus = nullptr;     // member count, 50 pixels

    QMenu* fileMenu = nullptr;
    QAction* newAction = nullptr;
    QAction* openAction = nullptr;
    QAction* saveAction = nullptr;
    QAction* saveAsAction = nullptr;
    QAction* closeAction = nullptr;
    QAction* listAction = nullptr;
    QAction* exitAction = nullptr;
    QMenu* editMenu = nullptr;
    QAction* addAction = nullptr;
    QAction* renameAction = nullptr;
    QAction* deleteAction = nullptr;
    QAction* extractAction = nullptr;
    QAction* selectAllAction = nullptr;
    QAction* invertAction = nullptr;
    QAction* selectMatchingAction = nullptr;
    QAction* previewAction = nullptr;
    // The language of the window's texts: the system's, or one the user chose.
    QMenu* languageMenu = nullptr;
    QAction* systemLanguageAction = nullptr;
    QAction* japaneseAction = nullptr;
    QAction* englishAction = nullptr;
    QMenu* popupMenu = nullptr;
    QAction* popupAddAction = nullptr;
    QAction* popupRenameAction = nullptr;
    QAction* popupDeleteAction = nullptr;
    QAction* popupExtractAction = nullptr;
    QAction* popupSelectAllAction = nullptr;
    QAction* popupInvertAction = nullptr;
    QAction* popupSelectMatchingAction = nullptr;
    QAction* popupPreviewAction = nullptr;
};
