#pragma once
// Helpers shared by the add and drop tests: source files on disk, the staging folder,
// the list's lines and selection, the command state, and a script that answers the
// replace questions as they come up.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "app/ReplaceDialog.h"
#include "platform/locked_file.h"
#include "platform/paths.h"
#include "support/ArchiveBuilder.h"
#include "support/WindowFixture.h"

namespace testsupport {

// Writes a source file under "<temp>/src/" (sub-folders made as needed); returns its path.
inline std::string sourceFile(WindowFixture& window, const QString& relative, const std::string& bytes) {
    const std::string path = window.path(QStringLiteral("src/") + relative);
    platform::makeFolders(platform::folderPart(path));
    testsupport::writeFile(path, bytes);
    return path;
}

inline std::string sourceFolder(WindowFixture& window) { return window.path(QStringLiteral("src/")); }

inline QStringList qpaths(const std::vector<std::string>& paths) {
    QStringList list;
    for (const auto& p : paths) list << QString::fromStdString(p);
    return list;
}

// Opens an archive built from `members` with the Open command.
inline std::string openArchive(WindowFixture& window, const std::vector<Member>& members,
                               const QString& name = QStringLiteral("arc.tbl")) {
    const std::string path = window.path(name);
    testsupport::writeArchive(path, members);
    window.seam.openAnswers.push_back({QString::fromStdString(path)});
    window.form->editor().openFromDialog();
    return path;
}

inline std::string stagingFolder(const MainWindow& form) { return form.editor().settings().programFolder + "Temp/"; }

// Names of the files in the staging folder, sorted.
inline std::vector<std::string> stagedFiles(const MainWindow& form) {
    std::vector<std::string> names = platform::listFolder(stagingFolder(form));
    std::sort(names.begin(), names.end());
    return names;
}

// A member as the table holds it: its length and its bytes, from its staged file or,
// for a member still in the source pack, from that pack.
struct MemberState {
    std::uint32_t length = 0;
    std::string bytes;
    std::string stagedName;  // file name of its staged file, "" when in the pack
};

inline MemberState memberState(const MainWindow& form, const std::string& name) {
    MemberState state;
    const int i = form.editor().document().table()->findByName(name);
    if (i < 0) return {0, "<missing>", ""};
    state.length = form.editor().document().table()->storedLength(i);
    const std::string& staged = form.editor().document().table()->stagedPath(i);
    if (!staged.empty()) {
        state.bytes = testsupport::readFile(staged);
        state.stagedName = platform::fileNamePart(staged);
    } else {
        const std::string pack = testsupport::readFile(
            form.editor().document().sourcePath().substr(0, form.editor().document().sourcePath().rfind('.')) + ".pp");
        state.bytes = pack.substr(form.editor().document().table()->packOffset(i), state.length);
    }
    return state;
}

inline QStringList selectedLines(const MainWindow& form) {
    const MainWindowControls& ui = form.controls();
    QStringList lines;
    for (int row = 0; row < ui.memberList->count(); ++row)
        if (ui.memberList->isRowSelected(row)) lines << ui.memberList->rowText(row);
    return lines;
}

// Runs the Add command through its button, the file dialog answering `paths`.
inline void clickAdd(WindowFixture& window, const std::vector<std::string>& paths) {
    window.seam.openAnswers.push_back(qpaths(paths));
    QTest::mouseClick(window.form->controls().addButton, Qt::LeftButton);
}

// The enabled state of every command group, in a fixed order, with FModified last.
struct EnabledGroups {
    bool save, saveAs, list, add, rename, remove, close, selection, listBox, modified;
    bool operator==(const EnabledGroups& o) const {
        return save == o.save && saveAs == o.saveAs && list == o.list && add == o.add && rename == o.rename &&
               remove == o.remove && close == o.close && selection == o.selection && listBox == o.listBox &&
               modified == o.modified;
    }
};

inline char* toString(const EnabledGroups& s) {
    return qstrdup(QStringLiteral("save %1 saveAs %2 list %3 add %4 rename %5 delete %6 close %7 selection %8 "
                                  "listBox %9 modified %10")
                       .arg(s.save).arg(s.saveAs).arg(s.list).arg(s.add).arg(s.rename).arg(s.remove)
                       .arg(s.close).arg(s.selection).arg(s.listBox).arg(s.modified)
                       .toUtf8()
                       .constData());
}

inline bool enabled(QObject* member) {
    if (auto* widget = qobject_cast<QWidget*>(member)) return widget->isEnabled();
    return qobject_cast<QAction*>(member)->isEnabled();
}

inline EnabledGroups commandState(const MainWindow& f) {
    const MainWindowControls& ui = f.controls();
    return {enabled(ui.saveButton) && enabled(ui.saveAction),
            enabled(ui.saveAsButton) && enabled(ui.saveAsAction),
            enabled(ui.listButton) && enabled(ui.listAction),
            enabled(ui.addButton) && enabled(ui.addAction) && enabled(ui.popupAddAction),
            enabled(ui.renameButton) && enabled(ui.renameAction) && enabled(ui.popupRenameAction),
            enabled(ui.deleteButton) && enabled(ui.deleteAction) && enabled(ui.popupDeleteAction),
            enabled(ui.closeButton) && enabled(ui.closeAction),
            enabled(ui.popupSelectAllAction) && enabled(ui.selectAllAction) && enabled(ui.popupInvertAction) && enabled(ui.invertAction),
            ui.memberList->isEnabled(),
            f.editor().document().isModified()};
}

// Answers the replace questions in order, through the real dialog's widgets, and
// records what each question showed. A question beyond the script is counted as
// unexpected and skipped, so a wrong question never leaves the test hanging.
class QuestionScript : public QObject {
public:
    enum class Step { Go1, Skip1, Go2, Skip2, TickGo1, TickGo2, TickSkip2, Enter, Close, EscapeThenSkip1 };
    struct Shown {
        // The question asked: the label's text, or, where a long name was shortened in
        // the label to fit it, the whole question its tool tip holds.
        QString label;
        bool ticked;
        bool busy;
    };

    explicit QuestionScript(MainWindow& form, std::deque<Step> script = {}) : steps(std::move(script)), form_(form) {
        timer_.setInterval(2);
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
    }

    std::deque<Step> steps;
    std::vector<Shown> shown;
    int unexpected = 0;

private:
    void poll() {
        auto* question = qobject_cast<ReplaceDialog*>(QApplication::activeModalWidget());
        if (!question || !question->isVisible() || question->property("answered").toBool()) return;
        question->setProperty("answered", true);
        const QLabel* label = question->questionLabel;
        shown.push_back({label->toolTip().isEmpty() ? label->text() : label->toolTip(), question->doNotAskBox->isChecked(),
                         form_.editor().busy()});
        if (steps.empty()) {
            ++unexpected;
            question->done(ReplaceDialog::SkipResult);
            return;
        }
        const Step step = steps.front();
        steps.pop_front();
        auto tick = [&] {
            if (!question->doNotAskBox->isChecked()) QTest::mouseClick(question->doNotAskBox, Qt::LeftButton, {}, QPoint(6, 8));
        };
        switch (step) {
        case Step::Go1: QTest::mouseClick(question->replaceButton, Qt::LeftButton); break;
        case Step::Skip1: QTest::mouseClick(question->skipButton, Qt::LeftButton); break;
        case Step::Go2: QTest::mouseClick(question->replaceAllButton, Qt::LeftButton); break;
        case Step::Skip2: QTest::mouseClick(question->skipAllButton, Qt::LeftButton); break;
        case Step::TickGo1: tick(); QTest::mouseClick(question->replaceButton, Qt::LeftButton); break;
        case Step::TickGo2: tick(); QTest::mouseClick(question->replaceAllButton, Qt::LeftButton); break;
        case Step::TickSkip2: tick(); QTest::mouseClick(question->skipAllButton, Qt::LeftButton); break;
        case Step::Enter: QTest::keyClick(question->focusWidget(), Qt::Key_Return); break;
        case Step::Close: question->close(); break;
        case Step::EscapeThenSkip1:
            QTest::keyClick(question->focusWidget(), Qt::Key_Escape);
            if (!question->isVisible()) {  // Esc must not end the question
                ++unexpected;
                return;
            }
            QTest::mouseClick(question->skipButton, Qt::LeftButton);
            break;
        }
        // Whatever went wrong above, the question must not stay open.
        if (question->isVisible()) {
            ++unexpected;
            question->done(ReplaceDialog::SkipResult);
        }
    }

    MainWindow& form_;
    QTimer timer_;
};

}  // namespace testsupport
