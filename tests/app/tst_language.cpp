// The window's language: the system's (the locale variables), the settings file's, the
// Language menu's; every control, box and Qt's own buttons speak it, and a switch
// while the window is open says everything again.

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "app/RenameDialog.h"
#include "app/ReplaceDialog.h"
#include "app/SelectMatchingDialog.h"
#include "editor/editor.h"
#include "editor/renaming.h"
#include "platform/cp932.h"
#include "platform/ini_file.h"
#include "support/ArchiveBuilder.h"
#include "support/WindowFixture.h"

using testsupport::WindowFixture;

namespace {

// The locale of the process while it lives (the tests run in the C locale).
class Locale {
public:
    explicit Locale(const char* value) { qputenv("LC_ALL", value); }
    ~Locale() { qputenv("LC_ALL", "C.UTF-8"); }
};

bool qtTranslationInstalled(const char* language) {
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_" + language + ".qm");
}

// The texts a message box's standard buttons show now.
QStringList standardButtonTexts() {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text(),
            box.button(QMessageBox::Cancel)->text()};
}

// Whether a control's text fits the control at its own font: every line of a button's
// caption (its access key's "&" not drawn) within the button, less its frame; a label's
// and a check box's text within the room they have. A caption that had to be shortened
// (fitted with "...") does not fit either.
QString fitProblem(const QWidget& control, const QString& text, int room) {
    if (text.contains(QChar(0x2026))) return control.objectName() + ": shortened to " + text;
    const QFontMetrics metrics(control.font());
    for (const QString& line : text.split('\n')) {
        const QString shown = QString(line).remove(QRegularExpression("&(?!&)"));
        if (metrics.horizontalAdvance(shown) > room)
            return control.objectName() + ": " + shown + " is " + QString::number(metrics.horizontalAdvance(shown)) +
                   " pixels, room " + QString::number(room);
    }
    return {};
}

QStringList fitProblems(const QWidget& window) {
    QStringList problems;
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(&window)) continue;
        const QString problem = fitProblem(*button, button->text(), button->width() - 6);
        if (!problem.isEmpty()) problems << problem;
    }
    for (const QCheckBox* box : window.findChildren<QCheckBox*>()) {
        const QString problem = fitProblem(*box, box->text(), box->width() - 20);
        if (!problem.isEmpty()) problems << problem;
    }
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->wordWrap() || !label->isVisibleTo(&window)) continue;
        const QString problem = fitProblem(*label, label->text(), label->width());
        if (!problem.isEmpty()) problems << problem;
    }
    return problems;
}

void writeIni(const std::string& path, const std::string& utf8) {
    testsupport::writeFile(path, platform::utf8ToCp932(utf8).value());
}

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT

private slots:
    void theSystemsLanguageShows_data();
    void theSystemsLanguageShows();
    void theSettingsFileNamesTheLanguage();
    void theMenuSwitchesEveryTextAndIsKept();
    void qtsOwnButtonsSpeakTheLanguage();
    void everyTextFitsItsControlInEveryLanguage();
};

void LanguageTest::theSystemsLanguageShows_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("newButton");
    QTest::addColumn<QString>("fileMenu");
    QTest::addColumn<QString>("box");
    const QString japaneseBox = "このメンバーはありません。";
    // Unset, C or POSIX: an unattended run keeps the original texts, as Japanese does.
    QTest::newRow("C") << "C" << "(&N)ew" << "(&F)ile " << japaneseBox;
    QTest::newRow("Japanese") << "ja_JP.UTF-8" << "(&N)ew" << "(&F)ile " << japaneseBox;
    QTest::newRow("English") << "en_US.UTF-8" << "&New" << "&File" << "There is no such member.";
    QTest::newRow("another language") << "de_DE.UTF-8" << "&New" << "&File" << "There is no such member.";
}

void LanguageTest::theSystemsLanguageShows() {
    QFETCH(QString, locale);
    QFETCH(QString, newButton);
    QFETCH(QString, fileMenu);
    QFETCH(QString, box);
    const Locale set(locale.toUtf8().constData());
    // An argument that names no member after /d, in a run nobody watches: the box of
    // a missing member.
    WindowFixture w({"/d", "missing.bmp"}, true, [](WindowFixture& f) { f.seam.isInteractive = false; });
    const MainWindowControls& ui = w.form->controls();
    QCOMPARE(ui.newButton->text(), newButton);
    QCOMPARE(ui.fileMenu->title(), fileMenu);
    QCOMPARE(w.form->windowTitle(), QStringLiteral("MoraPack v.1.04 (eng) "));
    QVERIFY(!w.seam.boxes.empty());
    QCOMPARE(w.seam.boxes.front().text, "missing.bmp\r\n" + box);
    QVERIFY(ui.systemLanguageAction->isChecked());
}

void LanguageTest::theSettingsFileNamesTheLanguage() {
    const Locale set("ja_JP.UTF-8");
    WindowFixture w({}, true, [](WindowFixture& f) { writeIni(f.iniPath(), "[表示]\r\n言語=en\r\n"); });
    const MainWindowControls& ui = w.form->controls();
    QCOMPARE(ui.newButton->text(), QStringLiteral("&New"));
    QCOMPARE(ui.editMenu->title(), QStringLiteral("&Edit"));
    QVERIFY(ui.englishAction->isChecked());
    QVERIFY(!ui.systemLanguageAction->isChecked());
}

// Switched from the menu while an archive is open: the buttons, menus, caption and
// status bar at once, the boxes after it; kept in the settings file for the next run.
void LanguageTest::theMenuSwitchesEveryTextAndIsKept() {
    std::string ini;
    {
        WindowFixture w;
        MainWindow& form = *w.form;
        const MainWindowControls& ui = form.controls();
        QTest::mouseClick(ui.newButton, Qt::LeftButton);
        QCOMPARE(form.windowTitle(), QStringLiteral("無題 - MoraPack v.1.04"));

        ui.englishAction->trigger();
        QVERIFY(ui.englishAction->isChecked());
        QCOMPARE(form.windowTitle(), QStringLiteral("Untitled - MoraPack v.1.04"));
        QCOMPARE(ui.openButton->text(), QStringLiteral("&Open"));
        QCOMPARE(ui.saveAsAction->text(), QStringLiteral("Save &As..."));
        QCOMPARE(ui.popupInvertAction->text(), QStringLiteral("&Invert Selection"));
        QCOMPARE(ui.languageMenu->title(), QStringLiteral("&Language"));
        QCOMPARE(ui.selectionStatus->text(), QStringLiteral("0 files selected"));
        QCOMPARE(ui.memberStatus->text(), QStringLiteral("0 total files"));

        // Back to the original texts: the caption fitted to its button as before.
        ui.japaneseAction->trigger();
        QCOMPARE(ui.openButton->text(), QStringLiteral("(&O)pen "));
        QCOMPARE(ui.memberStatus->text(), QStringLiteral("0 total files     "));
        ui.englishAction->trigger();
        ui.closeButton->click();
        ini = w.iniPath();
        form.close();
        QCOMPARE(platform::IniFile(ini).readString("表示", "言語", ""), std::string("en"));
    }
}

void LanguageTest::qtsOwnButtonsSpeakTheLanguage() {
    if (!qtTranslationInstalled("ja")) QSKIP("Qt's Japanese translation (qt6-translations-l10n) is not installed");
    WindowFixture w;
    const MainWindowControls& ui = w.form->controls();
    // The original texts are Japanese: so are Qt's buttons in their boxes.
    const QStringList japanese = standardButtonTexts();
    QVERIFY2(!japanese.contains("&Yes") && !japanese.contains("Cancel"), qPrintable(japanese.join(" ")));
    QVERIFY2(japanese.first().contains(QStringLiteral("はい")), qPrintable(japanese.join(" ")));
    ui.englishAction->trigger();
    QCOMPARE(standardButtonTexts(), (QStringList{"&Yes", "&No", "Cancel"}));
    ui.systemLanguageAction->trigger();
    QCOMPARE(standardButtonTexts(), japanese);
}

// The controls keep the form's pixel places in every language: each caption, label and
// check box of the main window and of the dialogs shows whole (a caption wider than its
// button is drawn smaller or on two lines, never shortened).
void LanguageTest::everyTextFitsItsControlInEveryLanguage() {
    for (const editor::Language language : editor::kLanguages) {
        const QString which = language == editor::Language::Japanese ? "Japanese" : "English";
        WindowFixture w;
        MainWindow& form = *w.form;
        editor::Editor& editor = form.editor();
        editor.chooseLanguage(language);
        // An archive of many members, with many selected: the status texts at their longest.
        std::vector<testsupport::Member> members;
        for (int i = 0; i < 1200; ++i) members.push_back({"m" + std::to_string(i) + ".bmp", "x"});
        testsupport::writeArchive(w.path("many.tbl"), members);
        w.seam.openAnswers.push_back({QString::fromStdString(w.path("many.tbl"))});
        form.controls().openButton->click();
        form.controls().memberList->selectAll();
        QVERIFY2(fitProblems(form).isEmpty(), qPrintable(which + ": " + fitProblems(form).join("; ")));

        ReplaceDialog replace(&form, editor.texts(), "texture.bmp", true);
        replace.show();
        QVERIFY(QTest::qWaitForWindowExposed(&replace));
        QVERIFY2(fitProblems(replace).isEmpty(), qPrintable(which + ": " + fitProblems(replace).join("; ")));

        editor::RenameWalk walk({"texture.bmp", "stone.bmp"}, {}, editor.questions(), editor.texts());
        RenameDialog rename(&form, walk, editor.questions(), editor.texts(), QPoint(0, 0));
        rename.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rename));
        QVERIFY2(fitProblems(rename).isEmpty(), qPrintable(which + ": " + fitProblems(rename).join("; ")));

        SelectMatchingDialog matching(&form, editor.texts(), "*.bmp");
        matching.show();
        QVERIFY(QTest::qWaitForWindowExposed(&matching));
        QVERIFY2(fitProblems(matching).isEmpty(), qPrintable(which + ": " + fitProblems(matching).join("; ")));
    }
}

QTEST_MAIN(LanguageTest)
#include "tst_language.moc"
