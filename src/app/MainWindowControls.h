#pragma once
// The main window's controls, named as in the form: its buttons, the member list, the
// status bar's two panels and the menus' commands. The window makes them; its handlers
// use them directly, everything else (the preview, the drag-out gesture, tests) uses
// them through MainWindow::controls().

class QAction;
class QLabel;
class MemberListView;
class QMenu;
class QPushButton;
class QStatusBar;

struct MainWindowControls {
    QPushButton* New1 = nullptr;
    QPushButton* Open1 = nullptr;
    QPushButton* Add1 = nullptr;
    QPushButton* Rename1 = nullptr;
    QPushButton* Delete1 = nullptr;
    QPushButton* Save1 = nullptr;
    QPushButton* SaveAs1 = nullptr;
    QPushButton* Close1 = nullptr;
    QPushButton* Exit1 = nullptr;
    QPushButton* List1 = nullptr;
    MemberListView* ListBox1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr;  // selection count, 200 pixels
    QLabel* StatusPanel1 = nullptr;  // member count, 50 pixels

    QMenu* File1 = nullptr;
    QAction* New2 = nullptr;
    QAction* Open2 = nullptr;
    QAction* Save2 = nullptr;
    QAction* SaveAs2 = nullptr;
    QAction* Close2 = nullptr;
    QAction* List2 = nullptr;
    QAction* Exit2 = nullptr;
    QMenu* Edit1 = nullptr;
    QAction* Add2 = nullptr;
    QAction* Rename2 = nullptr;
    QAction* Delete2 = nullptr;
    QAction* Extract2 = nullptr;
    QAction* SelectAll2 = nullptr;
    QAction* SelectTurn2 = nullptr;
    QAction* SelectMatch2 = nullptr;
    QAction* Preview2 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Add3 = nullptr;
    QAction* Rename3 = nullptr;
    QAction* Delete3 = nullptr;
    QAction* Extract3 = nullptr;
    QAction* SelectAll1 = nullptr;
    QAction* SelectTurn1 = nullptr;
    QAction* SelectMatch1 = nullptr;
    QAction* Preview3 = nullptr;
};
