// The member list's model: its rows in the list's order, the end marker as a last row
// that cannot be selected, and what each row stands for in the table, through the
// real main window.

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <random>
#include <set>

#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/MemberListModel.h"
#include "app/MemberListView.h"
#include "platform/cp932.h"
#include "platform/name_fold.h"
#include "support/ArchiveBuilder.h"
#include "support/WindowFixture.h"

using testsupport::Member;
using testsupport::WindowFixture;

namespace {

std::string sjis(const char* utf8) { return *platform::utf8ToCp932(utf8); }

}  // namespace

class MemberModelTest : public QObject {
    Q_OBJECT

private slots:
    void rowsFollowTheTableAndEndWithTheMarker();
    void theMarkerIsNeverSelected();
    void manyMixedNamesKeepTheListOrder();
};

void MemberModelTest::rowsFollowTheTableAndEndWithTheMarker() {
    WindowFixture window;
    MainWindow& form = *window.form;
    const MemberListModel& members = form.controls().memberList->members();
    // No archive: no rows at all.
    QCOMPARE(members.rowCount(), 0);

    // Letter case ignored, ties in byte order, Japanese after ASCII, a name the table
    // holds twice on two rows; each row knows its record.
    const std::string path = window.path(QStringLiteral("m.tbl"));
    testsupport::writeArchive(path, {{"b.bmp", "1"},
                                     {sjis("テスト.txt"), "2"},
                                     {"A.wav", "3"},
                                     {"a.bmp", "4"},
                                     {"B.BMP", "5"},
                                     {"a.bmp", "6"}});
    window.seam.openAnswers.push_back({QString::fromStdString(path)});
    form.editor().openFromDialog();
    QCOMPARE(testsupport::listLines(form), (QStringList{"a.bmp", "a.bmp", "A.wav", "B.BMP", "b.bmp",
                                                        QString::fromUtf8("テスト.txt"), "---EOF---"}));
    QCOMPARE(members.memberCount(), 6);
    std::vector<int> records;
    for (int row = 0; row < members.memberCount(); ++row) {
        const int record = members.recordAt(row);
        records.push_back(record);
        QCOMPARE(members.nameAt(row), form.editor().document().table()->name(record));
        QCOMPARE(members.data(members.index(row), MemberListModel::NameBytesRole).toByteArray().toStdString(),
                 form.editor().document().table()->name(record));
        QVERIFY(members.flags(members.index(row)) & Qt::ItemIsSelectable);
    }
    std::sort(records.begin(), records.end());
    QCOMPARE(records, (std::vector<int>{0, 1, 2, 3, 4, 5}));  // each record once
    const QModelIndex marker = members.index(6);
    QVERIFY(!members.isMemberRow(6));
    QVERIFY(!(members.flags(marker) & Qt::ItemIsSelectable));
    QCOMPARE(members.data(marker).toString(), QStringLiteral("---EOF---"));
    QCOMPARE(members.rowOfName("A.BMP"), 0);
    QCOMPARE(members.rowOfName("---eof---"), 6);
    QCOMPARE(members.rowOfName("none"), -1);

    // A rename shows at once in the model's order; a close leaves no rows.
    form.editor().document().session().renameMembers({{"b.bmp", "0.bmp"}});
    form.editor().showList({}, editor::ListChange::Scroll::AsReloaded);
    QCOMPARE(testsupport::listLines(form).first(), QStringLiteral("0.bmp"));
    window.seam.answers.push_back(DialogSeam::Answer::No);
    form.editor().closeArchive();
    QCOMPARE(members.rowCount(), 0);
    // A new archive: the marker alone.
    form.editor().newArchive();
    QCOMPARE(testsupport::listLines(form), (QStringList{"---EOF---"}));
}

void MemberModelTest::theMarkerIsNeverSelected() {
    // Whatever takes the whole list (Ctrl+A's command, a Shift+click sweep down to the
    // marker, a click on it) selects member lines only.
    WindowFixture window;
    MainWindow& form = *window.form;
    const std::string path = window.path(QStringLiteral("m.tbl"));
    testsupport::writeArchive(path, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
    window.seam.openAnswers.push_back({QString::fromStdString(path)});
    form.editor().openFromDialog();
    MemberListView* list = form.controls().memberList;
    auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->rowRect(row).center());
    };
    click(0, Qt::NoModifier);
    click(3, Qt::ShiftModifier);
    QCOMPARE(list->selectedCount(), 3);
    QVERIFY(!list->isRowSelected(3));
    QCOMPARE(form.controls().selectionStatus->text(), QStringLiteral("3 files selected        "));
    QCOMPARE(form.editor().list().recordsOf(testsupport::selectedMarks(form)).size(), std::size_t(3));
    click(3, Qt::NoModifier);
    QCOMPARE(list->selectedCount(), 0);
    QVERIFY(!form.controls().deleteButton->isEnabled());
    list->setFocus();
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(list->selectedCount(), 3);
    QVERIFY(!list->isRowSelected(3));
}

void MemberModelTest::manyMixedNamesKeepTheListOrder() {
    // ASCII names of both cases, full-width and Japanese letters, and bytes that are
    // no CP932 character, mixed: the rows are in the order of the decoded, case-folded
    // names, ties in byte order.
    const std::vector<std::string> pieces = {"a", "A", "b", "_", "~", "\\", "z", "Z", "0", ".",
                                             sjis("ａ"), sjis("Ａ"), sjis("あ"), sjis("ア"), sjis("表"), "\xA0"};
    std::mt19937 random(7);
    std::vector<Member> members;
    std::set<std::string> seen;
    while (members.size() < 400) {
        std::string name;
        for (int k = int(random() % 4) + 1; k > 0; --k) name += pieces[random() % pieces.size()];
        if (seen.insert(name).second) members.push_back({name, "x"});
    }
    members.push_back(members.front());  // one name twice
    WindowFixture window;
    MainWindow& form = *window.form;
    const std::string path = window.path(QStringLiteral("mixed.tbl"));
    testsupport::writeArchive(path, members);
    window.seam.openAnswers.push_back({QString::fromStdString(path)});
    form.editor().openFromDialog();
    const MemberListModel& model = form.controls().memberList->members();
    QCOMPARE(model.memberCount(), int(members.size()));
    for (int row = 0; row + 1 < model.memberCount(); ++row) {
        const std::string a = model.nameAt(row);
        const std::string b = model.nameAt(row + 1);
        const std::string keyA = platform::foldCase(platform::cp932ToUtf8(a));
        const std::string keyB = platform::foldCase(platform::cp932ToUtf8(b));
        QVERIFY2(keyA < keyB || (keyA == keyB && a <= b), qPrintable(QString::number(row)));
    }
}

QTEST_MAIN(MemberModelTest)
#include "tst_member_model.moc"
