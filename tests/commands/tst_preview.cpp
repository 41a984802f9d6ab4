// The preview window through the real main window: pictures (BMP, TGA), a WAVE
// header, texts, a hex dump, a damaged picture and a member outside its pack; staged
// members shown from their staged files; following the list; its place and size kept
// in the settings file.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "app/PreviewWindow.h"
#include "editor/screen_edge.h"
#include "archive/failure.h"
#include "commands/PreviewSamples.h"
#include "platform/cp932.h"
#include "platform/ini_file.h"
#include "support/ArchiveBuilder.h"
#include "support/WindowFixture.h"
#include "editor/texts.h"

using testsupport::Member;
using testsupport::WindowFixture;

// Registers the enum with Qt's meta-type system, so that a data column can hold it and QFETCH can
// read it back. It has to stand outside the namespaces and after the class is declared.
Q_DECLARE_METATYPE(PreviewWindow::State)

namespace {

// Expects UTF-8; a member name, which is CP932, goes through cp932ToUtf8() first.
QString q(const std::string& text) { return QString::fromStdString(text); }
// Turns the UTF-8 literals of this test into the CP932 bytes that names and older texts use in an
// archive. The text has to be one CP932 can represent, since the result is unwrapped at once.
std::string cp932(const char* utf8) { return platform::utf8ToCp932(utf8).value(); }

// One archive with a member for each case, shared by several tests. The order here says nothing
// about the order in the list or the table, which sort by name, so find a line through rowOf() and
// not by its position here.
std::vector<Member> sampleMembers() {
    const QImage face = samples::twoColours(QSize(40, 30), Qt::red, Qt::blue);
    std::string binary;
    // The product is cut to one byte: 00, 07, 0E and so on up to FC at i = 36, then 03 at i = 37.
    // The 5000 bytes exceed the 4,096 that the hex dump shows, so the cut is covered as well.
    for (int i = 0; i < 5000; ++i) binary += char(i * 7);
    std::string broken = samples::bmp(face);
    // 40 x 30 pixels at 24 bit take 40 * 3 * 30 = 3600 bytes, so 60 bytes can hold the start of
    // the file but not the picture.
    broken.resize(60);  // the header promises pixels that are not there
    return {
        {"chr012_face07.bmp", samples::bmp(face)},
        {"sky.tga", samples::tga(samples::twoColours(QSize(16, 8), Qt::green, Qt::white))},
        {"se01.wav", samples::wav(2, 22050, 16, 1.5)},
        {cp932("説明.txt"), cp932("キャラクター一覧\r\n二行目\r\n")},
        {"mesh.x", "xof 0302txt 0032\r\nMesh {\r\n}\r\n"},
        {"notes", cp932("拡張子なしの説明\n")},
        {"data.bin", binary},
        {"broken.bmp", broken},
        {"fake.bmp", "this is no picture at all"},
        {"pal.bmp", samples::bmp(samples::twoColours(QSize(10, 4), Qt::cyan, Qt::magenta).convertToFormat(QImage::Format_Indexed8))},
        {"top.bmp", samples::topDownBmp(samples::twoColours(QSize(6, 5), Qt::darkRed, Qt::darkGreen))},
        {"utf8.txt", "UTF-8 で書いた説明\n二行目\n"},
        {"grass.dds", samples::dxt1(QSize(16, 8), Qt::red, Qt::blue)},
        {"huge.png", samples::blackPng(8000, 8000)},
        {"vast.png", samples::blackPng(9000, 200)},
    };
}

// Opens the archive through the real dialog, with the answer queued before the click that asks for
// it. The returned table path lets a test write over the open archive later.
std::string openArchive(WindowFixture& window, const std::vector<Member>& members) {
    const std::string path = window.path(QStringLiteral("arc.tbl"));
    testsupport::writeArchive(path, members);
    window.seam.openAnswers.push_back({q(path)});
    QTest::mouseClick(window.form->controls().openButton, Qt::LeftButton);
    return path;
}

// Compares the raw name bytes and gives -1 for a name that is not in the list. Callers hand the
// result straight to clickLine(), so the name has to be there. Ask again after staging a new
// member, as it can shift the lines below it.
int rowOf(const MainWindow& form, const std::string& name) {
    for (int row = 0; row < form.controls().memberList->count(); ++row)
        if (form.editor().list().nameAt(row) == name) return row;
    return -1;
}

// A line outside the visible part has no point to click, so the list is scrolled first. The event
// goes to the viewport, because that is the widget whose coordinates rowRect() is used in.
void clickLine(MainWindow& form, int row) {
    const MainWindowControls& ui = form.controls();
    ui.memberList->scrollToRow(row);
    QTest::mouseClick(ui.memberList->viewport(), Qt::LeftButton, Qt::NoModifier,
                      ui.memberList->rowRect(row).center());
}

// F3 toggles the preview, so call this while it is hidden: on a visible preview it would hide it
// and return null. The window is activated first because a shortcut needs an active window. The
// preview is a child of the form, so the pointer is dead once the form is destroyed.
PreviewWindow* openPreview(MainWindow& form) {
    form.activateWindow();
    QTest::keyClick(&form, Qt::Key_F3);
    auto* preview = form.findChild<PreviewWindow*>();
    return preview && preview->isVisible() ? preview : nullptr;
}

// Waits until the preview shows something other than "loading".
bool settled(PreviewWindow& preview) {
    // The preview looks at the list once the events of the click have run.
    QCoreApplication::processEvents();
    // False after 5 seconds of loading, which the callers turn into a failure. Without the events
    // run above, the state left by the previous line would pass as a settled one.
    return QTest::qWaitFor([&] { return preview.state() != PreviewWindow::State::Loading; }, 5000);
}

}  // namespace

// The tests share one path: open an archive, show the preview with F3, click a line, wait for the
// preview to settle and read its state, name, info and content. The waiting matters because the
// preview loads a member after the click has returned.
class TestPreview : public QObject {
    Q_OBJECT

private slots:
    void showsEachKindOfMember_data();
    void showsEachKindOfMember();
    void picturesAreDecodedNotJustNamed();
    void aMemberOutsideItsPackIsToldInThePreview();
    void aPackAnotherProgramChangedIsNotShown();
    void stagedMembersShowTheirNewContent();
    void followsTheCurrentLineAndDropsStaleResults();
    void menuItemsComeAfterTheOthersAndToggle();
    void keepsItsPlaceAndSizeInTheSettingsFile();
    void firstOpensBesideTheMainWindowNeverOverIt_data();
    void firstOpensBesideTheMainWindowNeverOverIt();
};

void TestPreview::showsEachKindOfMember_data() {
    // A byte array, because names are CP932 bytes that a QString column would not carry unchanged.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<PreviewWindow::State>("state");
    // The info is looked for anywhere in the info text, while the content has to stand at the
    // start of the content text. An empty content demands that no text is shown, as for pictures.
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("content");
    QTest::newRow("bmp") << QByteArray("chr012_face07.bmp") << PreviewWindow::State::Image << "BMP, 40 x 30, 24 bit" << "";
    QTest::newRow("tga") << QByteArray("sky.tga") << PreviewWindow::State::Image << "TGA, 16 x 8" << "";
    QTest::newRow("wav") << QByteArray("se01.wav") << PreviewWindow::State::Wave << "WAVE"
                         << "PCM, 2 channels, 22050 Hz, 16 bit, 1.50 s";
    // The member holds CP932 bytes with CR LF line ends; the preview shows them decoded and with
    // plain LF.
    QTest::newRow("txt in Shift-JIS") << QByteArray::fromStdString(cp932("説明.txt")) << PreviewWindow::State::Text
                                      << "Text" << QString::fromUtf8("キャラクター一覧\n二行目\n");
    QTest::newRow("x in its text form") << QByteArray("mesh.x") << PreviewWindow::State::Text << "Text"
                                        << "xof 0302txt 0032\nMesh {\n}\n";
    // It has the same extension as the Shift-JIS text, so the encoding has to be found from the
    // bytes themselves.
    QTest::newRow("txt in UTF-8") << QByteArray("utf8.txt") << PreviewWindow::State::Text << "Text"
                                  << QString::fromUtf8("UTF-8 で書いた説明\n二行目\n");
    QTest::newRow("dds") << QByteArray("grass.dds") << PreviewWindow::State::Image << "DDS DXT1, 16 x 8" << "";
    // Valid, and larger than Qt's readers take by default.
    QTest::newRow("png of 8000 x 8000") << QByteArray("huge.png") << PreviewWindow::State::Image << "PNG, 8000 x 8000" << "";
    // The refusal does not go by the number of pixels: 8000 x 8000 is 64 million and is shown,
    // while 9000 x 200 is 1.8 million and is not. The info falls back to the size in bytes.
    QTest::newRow("png wider than the preview decodes")
        << QByteArray("vast.png") << PreviewWindow::State::Message << "bytes"
        << QString::fromUtf8("画像が大きすぎるため表示しません。");
    // With no extension to go by, the content decides that this is text.
    QTest::newRow("text without extension") << QByteArray("notes") << PreviewWindow::State::Text << "Text"
                                            << QString::fromUtf8("拡張子なしの説明\n");
    // A dump line holds the offset, 16 bytes in two groups of eight and the same bytes as
    // characters. Control bytes become dots: 00 to 1C give the five dots, then 23 is # and 2A is
    // *.
    QTest::newRow("binary") << QByteArray("data.bin") << PreviewWindow::State::Binary << "first 4,096 bytes shown"
                            << "00000000  00 07 0E 15 1C 23 2A 31  38 3F 46 4D 54 5B 62 69  |.....#*18?FMT[bi|";
    QTest::newRow("damaged bmp") << QByteArray("broken.bmp") << PreviewWindow::State::Message << "60 bytes"
                                 << QString::fromUtf8("画像が壊れているか、読めない形式のため表示できません。");
    // 25 is the length of the sample's text; the info still tells the size when there is no
    // picture to describe.
    QTest::newRow("bmp that is no picture") << QByteArray("fake.bmp") << PreviewWindow::State::Message << "25 bytes"
                                            << QString::fromUtf8("画像が壊れているか、読めない形式のため表示できません。");
}

void TestPreview::showsEachKindOfMember() {
    QFETCH(QByteArray, name);
    QFETCH(PreviewWindow::State, state);
    QFETCH(QString, info);
    QFETCH(QString, content);
    WindowFixture window;
    MainWindow& form = *window.form;
    openArchive(window, sampleMembers());
    PreviewWindow* preview = openPreview(form);
    QVERIFY(preview);
    // Nothing has been clicked yet, so there is no member to show. This also makes sure that what
    // is compared below came with the click.
    QCOMPARE(preview->state(), PreviewWindow::State::Empty);

    clickLine(form, rowOf(form, name.toStdString()));
    QVERIFY(settled(*preview));
    QCOMPARE(preview->state(), state);
    QCOMPARE(preview->nameText(), q(platform::cp932ToUtf8(name.toStdString())));
    QVERIFY2(preview->infoText().contains(info), qPrintable(preview->infoText()));
    if (content.isEmpty()) QVERIFY(preview->contentText().isEmpty());
    else QVERIFY2(preview->contentText().startsWith(content), qPrintable(preview->contentText()));
    // Whatever the member, no box.
    QVERIFY(window.seam.boxes.empty());
}

void TestPreview::picturesAreDecodedNotJustNamed() {
    WindowFixture window;
    MainWindow& form = *window.form;
    openArchive(window, sampleMembers());
    PreviewWindow* preview = openPreview(form);
    QVERIFY(preview);
    // The field left is the colour expected at the top left and bottom right corners, right the
    // one at the bottom left. For sky.tga that is green at (0, 0), white at (0, 7) and green at
    // (15, 7), so a picture mirrored in either direction puts a wrong colour in at least one
    // corner.
    struct Expect {
        const char* name;
        QSize size;
        QColor left, right;
    };
    // Colours are compared for equality, which holds for the DXT1 sample because pure red and blue
    // survive its 5:6:5 colours unchanged. Dark red, with a red value of 128, would come back from
    // five bits as 132, so choose pure colours for compressed samples.
    for (const Expect& e : {Expect{"chr012_face07.bmp", {40, 30}, Qt::red, Qt::blue},
                            Expect{"sky.tga", {16, 8}, Qt::green, Qt::white},
                            Expect{"pal.bmp", {10, 4}, Qt::cyan, Qt::magenta},
                            Expect{"top.bmp", {6, 5}, Qt::darkRed, Qt::darkGreen},
                            Expect{"grass.dds", {16, 8}, Qt::red, Qt::blue}}) {
        clickLine(form, rowOf(form, e.name));
        QVERIFY(settled(*preview));
        QCOMPARE(preview->state(), PreviewWindow::State::Image);
        // The size is checked before the corners, whose positions are worked out from the expected
        // size.
        QCOMPARE(preview->image().size(), e.size);
        // Rows of a TGA and of most BMP files run from the bottom; a picture drawn
        // upside down or with red and blue swapped shows here.
        QCOMPARE(preview->image().pixelColor(0, 0), e.left);
        QCOMPARE(preview->image().pixelColor(0, e.size.height() - 1), e.right);
        QCOMPARE(preview->image().pixelColor(e.size.width() - 1, e.size.height() - 1), e.left);
    }
}

void TestPreview::aMemberOutsideItsPackIsToldInThePreview() {
    WindowFixture window;
    MainWindow& form = *window.form;
    // The pack lacks its last bytes, as the archive is found.
    const std::string path = window.path(QStringLiteral("arc.tbl"));
    testsupport::writeArchive(path, sampleMembers());
    // Cuts the four characters of .tbl and adds the pack's extension: arc.tbl becomes arc.pp.
    const std::string packPath = path.substr(0, path.size() - 4) + ".pp";
    std::string pack = testsupport::readFile(packPath);
    // The last member is 説明.txt, as its first byte lies above the ASCII range. Its text takes 16 +
    // 2 + 6 + 2 = 26 bytes, so a cut of 100 bytes removes it whole. The cut has to come before the
    // archive is opened; a later change is a different failure, tested below.
    pack.resize(pack.size() - 100);
    testsupport::writeFile(packPath, pack);
    window.seam.openAnswers.push_back({q(path)});
    QTest::mouseClick(form.controls().openButton, Qt::LeftButton);
    PreviewWindow* preview = openPreview(form);
    QVERIFY(preview);
    // The last member in the pack is the last in name order.
    const std::string last = form.editor().document().table()->name(int(form.editor().document().table()->entryCount()) - 1);
    clickLine(form, rowOf(form, last));
    QVERIFY(settled(*preview));
    // A message, although the extension would make this a text: the place in the pack is judged
    // before the kind of member matters.
    QCOMPARE(preview->state(), PreviewWindow::State::Message);
    QCOMPARE(preview->contentText(), QString::fromUtf8("メンバーがイメージファイルの範囲外にあります。"));
    // Covers the opening as well: a pack that is too short is not reported by a box at that point
    // either.
    QVERIFY(window.seam.boxes.empty());
}

// Another program saved the open archive anew, every member one byte later: the
// preview shows none of the pack's bytes for a member (they would be shifted) but
// says why, in its own window as it tells every member it cannot show; a staged
// member still shows.
void TestPreview::aPackAnotherProgramChangedIsNotShown() {
    WindowFixture window;
    MainWindow& form = *window.form;
    const std::vector<Member> members = sampleMembers();
    const std::string path = openArchive(window, members);
    PreviewWindow* preview = openPreview(form);
    QVERIFY(preview);
    // Showing one member first proves that the archive was readable, so the refusals below come
    // from the change on disk.
    clickLine(form, rowOf(form, "mesh.x"));
    QVERIFY(settled(*preview));
    QCOMPARE(preview->state(), PreviewWindow::State::Text);

    // The one byte in front moves each offset up by 1, the first from 0 to 1, while names and
    // lengths stay as they were. The table held in memory therefore still looks plausible but
    // points one byte too low.
    testsupport::writeArchive(path, members, "L");  // the other program's save
    // Built from the error code and the operation instead of a literal, so the test checks which
    // failure is reported and not how it is worded.
    const QString refused = q(editor::Texts().failureText(archive::Failure{archive::ErrorCode::SourceChanged, archive::Operation::ExtractFile}));
    // A text, a picture and a binary member, all with the same message: none of them may be shown
    // from the shifted bytes.
    for (const char* name : {"notes", "chr012_face07.bmp", "data.bin"}) {
        clickLine(form, rowOf(form, name));
        QVERIFY(settled(*preview));
        QCOMPARE(preview->state(), PreviewWindow::State::Message);
        QCOMPARE(preview->contentText(), refused);
    }
    QVERIFY(window.seam.boxes.empty());
    testsupport::stageMember(form, "new.txt", "fresh text");
    clickLine(form, rowOf(form, "new.txt"));
    QTRY_COMPARE(preview->contentText(), QStringLiteral("fresh text"));
}

void TestPreview::stagedMembersShowTheirNewContent() {
    WindowFixture window;
    MainWindow& form = *window.form;
    openArchive(window, sampleMembers());
    PreviewWindow* preview = openPreview(form);
    QVERIFY(preview);
    // The old picture is loaded first, so the smaller size seen later can only come from the
    // staged file.
    clickLine(form, rowOf(form, "chr012_face07.bmp"));
    QVERIFY(settled(*preview));
    QCOMPARE(preview->image().size(), QSize(40, 30));

    // Replacing the member shows the new picture before any save.
    testsupport::stageMember(form, "chr012_face07.bmp", samples::bmp(samples::twoColours(QSize(8, 6), Qt::yellow, Qt::black)));
    clickLine(form, rowOf(form, "chr012_face07.bmp"));
    // Polls for the new size instead of calling settled(), because the old picture may still be
    // showing and would count as settled.
    QTRY_COMPARE(preview->image().size(), QSize(8, 6));
    QCOMPARE(preview->image().pixelColor(0, 0), QColor(Qt::yellow));
    // A new member that exists only as a staged file.
    testsupport::stageMember(form, "new.txt", "fresh text");
    // The new name is sorted in among the others, so its line is looked up after staging.
    clickLine(form, rowOf(form, "new.txt"));
    QTRY_COMPARE(preview->contentText(), QStringLiteral("fresh text"));
}

void TestPreview::followsTheCurrentLineAndDropsStaleResults() {
    WindowFixture window;
    MainWindow& form = *window.form;
    const MainWindowControls& ui = form.controls();
    openArchive(window, sampleMembers());
    PreviewWindow* preview = openPreview(form);
    QVERIFY(preview);
    // Moving through several lines at once: only the line the user stops on shows,
    // and stays.
    clickLine(form, rowOf(form, "chr012_face07.bmp"));
    // The two keys follow the click with no wait between them, so three lines become current
    // before the test lets the preview catch up.
    QTest::keyClick(ui.memberList, Qt::Key_Down);
    QTest::keyClick(ui.memberList, Qt::Key_Down);
    const std::string stopped = form.editor().list().nameAt(ui.memberList->currentRow());
    QCoreApplication::processEvents();
    // One round of events starts the loading but does not finish it: the window must not block
    // until the member is read.
    QCOMPARE(preview->state(), PreviewWindow::State::Loading);
    QVERIFY(settled(*preview));
    // Gives results for the lines passed over time to arrive. If the preview accepted one of them,
    // the name compared next would no longer be that of the line stopped on.
    QTest::qWait(200);
    QCOMPARE(preview->nameText(), q(platform::cp932ToUtf8(stopped)));

    // The end marker shows nothing; nor does a closed archive.
    QTest::keyClick(ui.memberList, Qt::Key_End);
    // The End key goes to the line behind the last member, which has no member to preview.
    QTRY_COMPARE(preview->state(), PreviewWindow::State::Empty);
    // A member is shown again first; otherwise the preview would be empty already and closing the
    // archive would prove nothing.
    clickLine(form, rowOf(form, "se01.wav"));
    QTRY_COMPARE(preview->state(), PreviewWindow::State::Wave);
    QTest::mouseClick(ui.closeButton, Qt::LeftButton);
    QTRY_COMPARE(preview->state(), PreviewWindow::State::Empty);
    QCOMPARE(preview->nameText(), QString());
}

void TestPreview::menuItemsComeAfterTheOthersAndToggle() {
    WindowFixture window;
    MainWindow& form = *window.form;
    const MainWindowControls& ui = form.controls();
    const QList<QAction*> edit = ui.editMenu->actions();
    QCOMPARE(edit.last(), ui.previewAction);
    QVERIFY(edit.indexOf(ui.invertAction) < edit.indexOf(ui.selectMatchingAction));
    QCOMPARE(ui.previewAction->text(), QStringLiteral("Pre(&v)iew"));
    // openPreview() sends this key, so the other tests depend on the shortcut too.
    QCOMPARE(ui.previewAction->shortcut(), QKeySequence(Qt::Key_F3));
    const QList<QAction*> popup = ui.popupMenu->actions();
    QCOMPARE(popup.last(), ui.popupPreviewAction);
    QVERIFY(popup.indexOf(ui.popupInvertAction) < popup.indexOf(ui.popupSelectMatchingAction));

    // F3 shows it (beside the window, which keeps the keyboard) and hides it again.
    PreviewWindow* preview = openPreview(form);
    QVERIFY(preview);
    // The two menu items stand for one state and have to carry the same check mark, whichever of
    // them was used.
    QVERIFY(ui.previewAction->isChecked() && ui.popupPreviewAction->isChecked());
    QTest::keyClick(&form, Qt::Key_F3);
    QVERIFY(!preview->isVisible());
    QVERIFY(!ui.previewAction->isChecked());
    ui.popupPreviewAction->trigger();
    QVERIFY(preview->isVisible());
    // Closed through its own window and not through a menu item. The check marks have to follow
    // here too, or the next F3 would try to hide a preview that is already gone.
    preview->close();
    QVERIFY(!ui.popupPreviewAction->isChecked());
}

void TestPreview::keepsItsPlaceAndSizeInTheSettingsFile() {
    std::string ini;
    QRect place;
    {
        WindowFixture window;
        ini = window.iniPath();
        // A run that never shows the preview leaves no keys of it.
        window.form.reset();
        const platform::IniFile written(ini);
        // One key is looked up for the whole group of place and size.
        QVERIFY(!written.hasKey("表示", "プレビュー縦位置"));
    }
    {
        WindowFixture window;
        ini = window.iniPath();
        PreviewWindow* preview = openPreview(*window.form);
        QVERIFY(preview);
        preview->move(123, 77);
        preview->resize(333, 222);
        // The position is read back from the window, as the platform may not put it exactly where
        // move() asked. The size is checked against the plain numbers further down.
        place = QRect(preview->pos(), preview->size());
        // Hidden before the main window closes, so the place has to be kept for a preview that is
        // not visible when the settings are written.
        preview->hide();
        window.form->close();  // the settings are written as the window closes
        window.form.reset();
        const platform::IniFile written(ini);
        // The last argument is the value returned for a missing key, so a failure that reports -1
        // means the key was not written.
        QCOMPARE(written.readInteger("表示", "プレビュー縦位置", -1), place.top());
        QCOMPARE(written.readInteger("表示", "プレビュー横位置", -1), place.left());
        QCOMPARE(written.readInteger("表示", "プレビュー幅", -1), 333);
        QCOMPARE(written.readInteger("表示", "プレビュー高さ", -1), 222);
        // The next run opens it there.
        const std::string keep = testsupport::readFile(ini);
        window.form.reset();
        // The next fixture has a settings file of its own, so the saved bytes are copied into it
        // by this callback, in time for the new window to read them.
        WindowFixture next({}, true, [&](WindowFixture& w) { testsupport::writeFile(w.iniPath(), keep); });
        PreviewWindow* again = openPreview(*next.form);
        QVERIFY(again);
        QCOMPARE(again->size(), QSize(333, 222));
        QCOMPARE(again->pos(), place.topLeft());
    }
}

void TestPreview::firstOpensBesideTheMainWindowNeverOverIt_data() {
    // Rectangles are given as left, top, width and height. A gap of 8 pixels stays between the
    // windows: in the first row the preview starts at 10 + 440 + 8 = 458, level with the main
    // window's top.
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("expected");
    // The preview is 600 x 420; the screen 1280 x 800.
    QTest::newRow("room on the right") << QRect(10, 10, 440, 370) << QRect(458, 10, 600, 420);
    // On the right the preview would end at 700 + 440 + 8 + 600 = 1748, past 1280, so it goes to
    // the left at 700 - 8 - 600 = 92.
    QTest::newRow("room on the left only") << QRect(700, 20, 440, 370) << QRect(92, 20, 600, 420);
    // Below the window it starts at 300 + 8 = 308 and ends at 308 + 420 = 728, within the 800 of
    // the screen.
    QTest::newRow("the screen's width taken: below") << QRect(0, 0, 1280, 300) << QRect(0, 308, 600, 420);
    // Below would start at 450 + 340 + 8 = 798, which leaves no room, so it goes above at 450 - 8
    // - 420 = 22.
    QTest::newRow("the screen's width taken, low: above") << QRect(0, 450, 1280, 340) << QRect(0, 22, 600, 420);
    // No side has room even for a smaller preview: over the list, short of the buttons.
    QTest::newRow("the whole screen taken: over the list")
        << QRect(0, 0, 1280, 800) << QRect(589, 0, 600, 420);
}

void TestPreview::firstOpensBesideTheMainWindowNeverOverIt() {
    QFETCH(QRect, main);
    QFETCH(QRect, expected);
    const QRect screen(0, 0, 1280, 800);
    // The placing is called directly with plain numbers, so the result does not depend on the real
    // screen or on window frames.
    const editor::ScreenRect beside =
        editor::previewPlaceBeside({main.left(), main.top(), main.width(), main.height()}, {0, 0, 1280, 800});
    const QRect place(beside.left, beside.top, beside.width, beside.height);
    QCOMPARE(place, expected);
    QVERIFY(screen.contains(place));
    // The strip at the main window's right edge where the buttons stand. QRect::right() is left +
    // width - 1, so for a window 1280 wide the strip runs from 1279 - 90 = 1189 to 1279. The
    // preview over the list covers 589 to 1188 and just misses it.
    const QRect buttons(main.right() - 90, main.top(), 91, main.height());
    QVERIFY(!place.intersects(buttons));
}

// As in the other test program, the generated .moc code has to follow in this file, since the
// Q_OBJECT class is defined here and not in a header.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
