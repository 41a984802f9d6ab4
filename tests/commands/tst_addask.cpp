// The replace question on its own: its window, the four answers, the keys, the close
// box, the check box and what it writes back into the main window.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/MainWindow.h"
#include "app/ReplaceDialog.h"
#include "editor/editor.h"
#include "support/WindowFixture.h"

using testsupport::WindowFixture;

namespace {

// Runs the question about `memberName` modally and lets `drive` act on it once it is
// up; returns the result of exec() and leaves the question's own answers in
// `askAgain`.
int runQuestion(MainWindow& form, const std::string& memberName, bool& askAgain,
                const std::function<void(ReplaceDialog&)>& drive) {
    // The question has the window as its Qt parent and is also held by a unique_ptr. Deleting it
    // when this function ends takes it off the parent's child list, so it is not deleted twice.
    std::unique_ptr<ReplaceDialog> question(new ReplaceDialog(&form, form.editor().texts(), memberName, askAgain));
    // Tells a question that was really driven from one that ended without being acted on, which
    // matters because exec() returns an int in both cases.
    bool driven = false;
    // The zero timer is queued before exec() and fires from the event loop that exec() starts, so
    // the lambda finds the dialog already modal. The locals it captures by reference are still
    // alive because this function is blocked in exec().
    QTimer::singleShot(0, [&] {
        // Looks the dialog up as a user would meet it. If another modal widget or none is active,
        // the question is ended with -1, so that exec() returns and the test fails instead of
        // hanging.
        auto* shown = qobject_cast<ReplaceDialog*>(QApplication::activeModalWidget());
        if (!shown) {
            question->done(-1);
            return;
        }
        driven = true;
        drive(*shown);
        // A failed check inside `drive` returns early: never leave the loop waiting.
        if (shown->isVisible()) shown->done(-3);
    });
    // Blocks until a button, a close or one of the done() calls above ends the question.
    const int result = question->exec();
    // Copied back before the check of `driven`, so the caller's flag is overwritten even when the
    // result is -2.
    askAgain = question->askAgain();
    // The negative codes lie outside the expected answers 1, 2, 4 and 5: -2 means that `drive` did
    // not run, -3 that it ran and left the question open.
    if (!driven) return -2;
    return result;
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own WindowFixture, so settings changed by one do not
// reach the next.
class TestAddAsk : public QObject {
    Q_OBJECT

private slots:
    void windowAndControls();
    void labelAndCheckBoxFollowTheWindow_data();
    void labelAndCheckBoxFollowTheWindow();
    void answers_data();
    void answers();
    void escapeDoesNothingUntilAButton();
    void answersAndPlaceReachTheWindowWhenTheQuestionEnds();
};

// Checks what the constructor alone sets up. The question is not shown here, so no event loop is
// needed.
void TestAddAsk::windowAndControls() {
    WindowFixture window;
    ReplaceDialog question(window.form.get(), window.form->editor().texts(), "a.bmp", true);
    QCOMPARE(question.windowTitle(), QStringLiteral("入れ替えの確認"));
    QCOMPARE(question.size(), QSize(349, 73));
    // Minimum and maximum equal to the size keep the user from resizing the window.
    QCOMPARE(question.minimumSize(), QSize(349, 73));
    QCOMPARE(question.maximumSize(), QSize(349, 73));
    // The first family is the preferred font; the second check accepts the fallback at any place
    // in the list.
    QVERIFY(question.font().families().startsWith(QStringLiteral("ＭＳ Ｐゴシック")));
    QVERIFY(question.font().families().contains(QStringLiteral("IPAPGothic")));
    QCOMPARE(question.font().pixelSize(), 12);

    // One row per child widget: its object name, its place inside the dialog and, where it is
    // compared, its text.
    struct Control {
        QWidget* widget;
        const char* name;
        QRect place;
        QString caption;
    };
    // The label's caption stays empty because its text depends on the member's name and is tested
    // separately. The check box must remain the sixth row, since its caption is read back as
    // controls[5] after the loop.
    const Control controls[] = {
        {question.questionLabel, "Label1", QRect(4, 4, 339, 12), QString()},
        {question.replaceButton, "Go1", QRect(5, 22, 75, 25), QStringLiteral("入れ替え")},
        {question.skipButton, "Skip1", QRect(93, 22, 75, 25), QStringLiteral("スキップ")},
        {question.replaceAllButton, "Go2", QRect(181, 22, 75, 25), QStringLiteral("以降入替")},
        {question.skipAllButton, "Skip2", QRect(269, 22, 75, 25), QStringLiteral("以降ｽｷｯﾌﾟ")},
        {question.doNotAskBox, "NoDialog", QRect(5, 52, 340, 17),
         QStringLiteral("以降、確認しない（「以降入替」「以降ｽｷｯﾌﾟ」押下時のみ有効）")},
    };
    for (const Control& c : controls) {
        QCOMPARE(c.widget->objectName(), QString::fromLatin1(c.name));
        QCOMPARE(c.widget->geometry(), c.place);
        // The cast gives null for the label and the check box, so captions are compared here for
        // push buttons alone.
        if (auto* button = qobject_cast<QPushButton*>(c.widget)) {
            QCOMPARE(button->text(), c.caption);
            // A push button in a QDialog is auto-default unless told otherwise, and Enter could
            // then press a button chosen by the dialog. With both flags off, the key follows the
            // focus, as the rows of answers() expect.
            QVERIFY2(!button->isDefault() && !button->autoDefault(), c.name);
        }
    }
    QCOMPARE(question.doNotAskBox->text(), controls[5].caption);
    QVERIFY(!question.questionLabel->wordWrap());

    // Tab order: the four buttons, then the check box.
    QCOMPARE(question.replaceButton->nextInFocusChain(), static_cast<QWidget*>(question.skipButton));
    QCOMPARE(question.skipButton->nextInFocusChain(), static_cast<QWidget*>(question.replaceAllButton));
    QCOMPARE(question.replaceAllButton->nextInFocusChain(), static_cast<QWidget*>(question.skipAllButton));
    QCOMPARE(question.skipAllButton->nextInFocusChain(), static_cast<QWidget*>(question.doNotAskBox));

    // Centred on the screen.
    const QRect screen = window.form->screen()->geometry();
    // The division drops the half pixel: on a 1920 by 1080 screen at the origin the place is (1571
    // / 2, 1007 / 2) = (785, 503).
    QCOMPARE(question.pos(), QPoint(screen.x() + (screen.width() - 349) / 2, screen.y() + (screen.height() - 73) / 2));
}

void TestAddAsk::labelAndCheckBoxFollowTheWindow_data() {
    QTest::addColumn<QByteArray>("askName");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<bool>("showAskDialog");
    QTest::newRow("plain, box clear") << QByteArray("tex.bmp") << QStringLiteral("tex.bmp") << true;
    // The six bytes are three two-byte Shift-JIS characters. The last hex escape ends at the dot
    // because a dot is no hex digit; a letter from a to f in its place would be taken into the
    // escape.
    QTest::newRow("Shift-JIS, box ticked") << QByteArray("\x83\x65\x83\x58\x83\x67.bmp")
                                          << QStringLiteral("テスト.bmp") << false;
    // Too long for the label: shortened in its middle, so that the question still
    // reads (the tool tip holds the whole text).
    const QByteArray seventy(70, 'n');
    QTest::newRow("70 bytes, shortened") << seventy << QString::fromLatin1(seventy) << true;
}

// The state is copied into locals while the question is up and compared after it ends, because a
// failed QCOMPARE inside the lambda returns from the lambda and not from the test.
void TestAddAsk::labelAndCheckBoxFollowTheWindow() {
    QFETCH(QByteArray, askName);
    QFETCH(QString, shownName);
    QFETCH(bool, showAskDialog);
    WindowFixture window;
    MainWindow& form = *window.form;
    QString label;
    QString toolTip;
    bool fits = false;
    bool ticked = !showAskDialog;
    QString focus;
    bool askAgain = showAskDialog;
    const int result = runQuestion(form, askName.toStdString(), askAgain, [&](ReplaceDialog& question) {
        label = question.questionLabel->text();
        toolTip = question.questionLabel->toolTip();
        // Measures the text with the label's own font, so the shortened row has to fit in the
        // width that is really there.
        fits = question.questionLabel->fontMetrics().horizontalAdvance(label) <= question.questionLabel->width();
        ticked = question.doNotAskBox->isChecked();
        focus = question.focusWidget() ? question.focusWidget()->objectName() : QString();
        // The answer is the box's negation, whatever it was toggled through.
        question.doNotAskBox->click();
        // With a box that starts clear, `ticked` is false; the click ticks it and askAgain()
        // becomes false as well. That is why the value after one click equals the state before it.
        QCOMPARE(question.askAgain(), ticked);
        // The second click puts the box back as it was, so the flag that runQuestion() returns
        // must equal the one passed in.
        question.doNotAskBox->click();
        QCOMPARE(question.askAgain(), !ticked);
        question.skipButton->click();
    });
    QCOMPARE(result, int(ReplaceDialog::SkipResult));
    const QString whole = shownName + QStringLiteral(" は既に存在します。入れ替えますか？");
    QVERIFY2(fits, qPrintable(label));
    // An empty tool tip means the text was not shortened, so the label must hold the whole
    // sentence.
    if (toolTip.isEmpty()) {
        QCOMPARE(label, whole);
    } else {
        QCOMPARE(toolTip, whole);
        // Shortening takes characters from the middle of the name: its first three and last three
        // remain around the ellipsis (U+2026), and the sentence after the name stays complete.
        QVERIFY2(label.startsWith(shownName.left(3)) && label.contains(QChar(0x2026)), qPrintable(label));
        QVERIFY(label.endsWith(shownName.right(3) + QStringLiteral(" は既に存在します。入れ替えますか？")));
    }
    QCOMPARE(ticked, !showAskDialog);
    // The focus starts on Go1, which is what makes Enter replace at once.
    QCOMPARE(focus, QStringLiteral("Go1"));
    QCOMPARE(askAgain, showAskDialog);
}

// The expected results are written as plain numbers, so changing the values of the dialog's result
// codes fails here. `how` is a list of words separated by spaces, which answers() carries out in
// turn.
void TestAddAsk::answers_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("Go1 clicked") << "click Go1" << 1;
    QTest::newRow("Skip1 clicked") << "click Skip1" << 2;
    QTest::newRow("Go2 clicked") << "click Go2" << 4;
    QTest::newRow("Skip2 clicked") << "click Skip2" << 5;
    QTest::newRow("Enter at once replaces") << "enter" << 1;
    QTest::newRow("Return at once replaces") << "return" << 1;
    QTest::newRow("Tab, Enter skips") << "tab enter" << 2;
    // The focus goes from Go1 to Skip1, Go2 and Skip2, so Enter after three Tabs presses the
    // fourth button.
    QTest::newRow("three Tabs, Enter skips all") << "tab tab tab enter" << 5;
    QTest::newRow("Space on Go1 replaces") << "space" << 1;
    // Closing the window counts as skipping this one member, the same result as Skip1.
    QTest::newRow("close box skips") << "close" << 2;
}

void TestAddAsk::answers() {
    QFETCH(QString, how);
    QFETCH(int, expected);
    WindowFixture window;
    bool askAgain = true;
    const int result = runQuestion(*window.form, "a.bmp", askAgain, [&](ReplaceDialog& question) {
        const QStringList steps = how.split(' ');
        if (steps.first() == QStringLiteral("click")) {
            // The second word is the button's object name. If no such button exists, QVERIFY
            // leaves the lambda and runQuestion() ends the question with -3.
            auto* button = question.findChild<QPushButton*>(steps.at(1));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
        for (const QString& step : steps) {
            // The target is looked up again for each step, because a Tab moves the focus and the
            // next key has to go to the new widget.
            QWidget* target = question.focusWidget() ? question.focusWidget() : &question;
            if (step == QStringLiteral("enter")) QTest::keyClick(target, Qt::Key_Enter);
            else if (step == QStringLiteral("return")) QTest::keyClick(target, Qt::Key_Return);
            else if (step == QStringLiteral("tab")) QTest::keyClick(target, Qt::Key_Tab);
            else if (step == QStringLiteral("space")) QTest::keyClick(target, Qt::Key_Space);
            else if (step == QStringLiteral("close")) question.close();
        }
    });
    QCOMPARE(result, expected);
}

// QDialog normally rejects on Escape; this question must stay open until it is answered.
void TestAddAsk::escapeDoesNothingUntilAButton() {
    WindowFixture window;
    bool openAfterEscape = false;
    bool askAgain = true;
    const int result = runQuestion(*window.form, "a.bmp", askAgain, [&](ReplaceDialog& question) {
        // The key goes to the focused button and then to the dialog itself, so both routes by
        // which Escape could arrive are tried.
        QTest::keyClick(question.focusWidget(), Qt::Key_Escape);
        QTest::keyClick(&question, Qt::Key_Escape);
        // Lets a close that was merely queued take effect before the visibility is read.
        QCoreApplication::processEvents();
        openAfterEscape = question.isVisible() && QApplication::activeModalWidget() == &question;
        // Ends the question with a button. Its own result code then shows that the earlier Escapes
        // did not leave a result behind.
        QTest::mouseClick(question.replaceAllButton, Qt::LeftButton);
    });
    QVERIFY(openAfterEscape);
    QCOMPARE(result, int(ReplaceDialog::ReplaceAllResult));
}

void TestAddAsk::answersAndPlaceReachTheWindowWhenTheQuestionEnds() {
    // Asked through the window's own replace decision: the place the user moved the
    // question to and the ticked box are what the settings keep afterwards.
    WindowFixture window;
    MainWindow& form = *window.form;
    // Both start at -1, so the values compared at the end must have been written when the question
    // closed.
    form.editor().settings().askTop = -1;
    form.editor().settings().askLeft = -1;
    QPoint shownAt;
    bool driven = false;
    // Has to be queued before shouldReplace(), which blocks in the question's own event loop.
    QTimer::singleShot(0, [&] {
        auto* question = qobject_cast<ReplaceDialog*>(QApplication::activeModalWidget());
        if (!question) return;
        driven = true;
        question->move(37, 53);
        // The place is read back and not assumed to be (37, 53), since the window system may
        // adjust a move.
        shownAt = question->pos();
        question->doNotAskBox->click();
        question->replaceAllButton->click();
    });
    // Returns once the lambda has pressed Go2; replacing the rest includes this member, so the
    // answer is true.
    QVERIFY(form.editor().replacePolicy().shouldReplace("a.bmp"));
    // Without this, a decision made without asking would pass the check above.
    QVERIFY(driven);
    QCOMPARE(form.editor().settings().askTop, shownAt.y());
    QCOMPARE(form.editor().settings().askLeft, shownAt.x());
    // The ticked box turns the question off for later members, and replaceOnAdd then holds the
    // answer to use in its place.
    QVERIFY(!form.editor().settings().confirmOnAdd);
    QVERIFY(form.editor().settings().replaceOnAdd);
}

// Supplies main() with a QApplication. The .moc file has to be included below because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TestAddAsk)
#include "tst_addask.moc"
