// Settings read at start and written at exit, the game's install folder from the Wine
// registry, and the window kept on the screen.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <sys/stat.h>

#include <cstdio>

#include "archive/codec.h"
#include "platform/cp932.h"
#include "platform/ini_file.h"
#include "platform/locked_file.h"
#include "platform/paths.h"
#include "platform/program_folder.h"
#include "platform/text_encoding.h"
#include "support/ArchiveBuilder.h"
#include "support/WindowFixture.h"

using testsupport::WindowFixture;

namespace {

// Writes a settings file from UTF-8 text, stored as CP932 like the users' files.
void writeIni(const std::string& path, const std::string& utf8) {
    // Only for text that CP932 can hold. Tests that need other bytes or another encoding go to
    // testsupport::writeFile directly.
    testsupport::writeFile(path, platform::utf8ToCp932(utf8).value());
}

// Line ends come through unchanged, so tests can check for "\r\n" in the result.
std::string readIni(const std::string& path) { return platform::cp932ToUtf8(testsupport::readFile(path)); }

// Builds just enough of a prefix to look up one value: a drive folder, its drive link and a
// system.reg with one key. The value goes in as given, so backslashes must already be doubled as
// the registry file has them.
void writeWinePrefix(const QString& prefix, const QString& installDirValue) {
    QDir().mkpath(prefix + "/drive_c/Game");
    QDir().mkpath(prefix + "/dosdevices");
    // The relative target is resolved from inside dosdevices, so "../drive_c" is the prefix's own
    // drive_c wherever the prefix lies.
    QFile::link("../drive_c", prefix + "/dosdevices/c:");
    QString reg = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
                  "[Software\\\\Quenmar\\\\Orvik] 1700000000\n#time=1d9a1b2c3d4e5f6\n";
    // Null and empty differ here: null leaves the line out, while an empty string writes
    // INSTALLDIR with an empty value.
    if (!installDirValue.isNull()) reg += "\"INSTALLDIR\"=\"" + installDirValue + "\"\n";
    reg += "\n";
    testsupport::writeFile((prefix + "/system.reg").toStdString(), reg.toStdString());
}

// Sets (or, with a null value, unsets) environment variables for one test.
class EnvironmentValues {
public:
    // Each old state is saved before its variable is changed. List a name only once: the states
    // are put back in the same order, so a repeated name would end with the value its first entry
    // set.
    explicit EnvironmentValues(const QList<QPair<QByteArray, QByteArray>>& values) {
        for (const auto& [name, value] : values) {
            // qgetenv() gives an empty array both for an unset variable and for an empty one, so
            // whether it was set is stored separately.
            saved_.append({name, qgetenv(name.constData()), qEnvironmentVariableIsSet(name.constData())});
            if (value.isNull()) qunsetenv(name.constData());
            else qputenv(name.constData(), value);
        }
    }
    ~EnvironmentValues() {
        for (const Saved& old : saved_) {
            if (old.wasSet) qputenv(old.name.constData(), old.value);
            else qunsetenv(old.name.constData());
        }
    }
    // A copy would put the old values back a second time, perhaps over a later change.
    EnvironmentValues(const EnvironmentValues&) = delete;
    EnvironmentValues& operator=(const EnvironmentValues&) = delete;

private:
    struct Saved {
        QByteArray name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> saved_;
};

}  // namespace

// Most tests follow one path: a callback plants a settings file before the fixture's window reads
// it, the test looks at the loaded settings or changes them, close() writes the file, and the file
// is read back. The fixture outlives its window, so its paths and recorded message boxes can still
// be checked after form.reset(). A slot ending in _data supplies the rows for the slot of the same
// name.
class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void missingFileGivesDefaultsAndExitWritesItsKeys();
    void valuesAreReadByTheProfileRules_data();
    void valuesAreReadByTheProfileRules();
    void changedValuesAreWrittenBackAndOtherLinesKept();
    void storedPositionIsKeptOnScreenAtBottomAndRight();
    void theWindowComesBackAtItsSizeAndMaximised();
    void installFolderComesFromTheWineRegistry_data();
    void installFolderComesFromTheWineRegistry();
    void failedWriteAtExitIsShownInAnErrorBox();
    void readOnlySettingsFileIsLeftAsItIs();
    void windowAtTheLargestPlaceIsWrittenBackOnScreen();
    void foldersAreWrittenBackOnlyWhenTheFileCanHoldThem();
    void installedProgramStartsDialogsWhereTheUserKeepsFiles_data();
    void installedProgramStartsDialogsWhereTheUserKeepsFiles();
    void fileAnEditorSavedInUnicodeStaysInItsEncoding_data();
    void fileAnEditorSavedInUnicodeStaysInItsEncoding();
};

void SettingsTest::missingFileGivesDefaultsAndExitWritesItsKeys() {
    std::string iniPath;
    std::string exeFolder;
    {
        WindowFixture w;
        MainWindow& f = *w.form;
        iniPath = w.iniPath();
        exeFolder = w.folder().toStdString() + "/";
        // The path variables live outside the block, and the fixture's folder ends in a slash here
        // because the settings store folders that way.
        QCOMPARE(f.editor().settings().iniFileName, iniPath);
        QCOMPARE(f.editor().settings().programFolder, exeFolder);
        const archive::CodecSettings& codec = f.editor().workspace().codec().settings();
        QCOMPARE(codec.masks.LengthCode, 0u);
        QCOMPARE(codec.masks.BodyCode, 0u);
        QCOMPARE(int(codec.DecodeRingStart), 4078);
        QCOMPARE(int(codec.EncodeRingStart), 4078);
        QVERIFY(f.editor().settings().recompress && f.editor().settings().replaceOnAdd && f.editor().settings().confirmOnAdd);
        QCOMPARE(f.editor().settings().listFolder, exeFolder);
        QCOMPARE(f.editor().settings().materialFolder, exeFolder);
        QCOMPARE(f.editor().settings().gameDataFolder, exeFolder);
        QCOMPARE(f.editor().settings().renameTop + f.editor().settings().renameLeft + f.editor().settings().askTop + f.editor().settings().askLeft, 0);
        // Starting up alone must not create the file; it appears only at the close below.
        QVERIFY(!QFile::exists(QString::fromStdString(iniPath)));
        // Taken while the window still exists, because the expected text needs the position after
        // the form is gone.
        const int top = f.y();
        const int left = f.x();
        w.form->close();  // the settings are written as the window closes
        w.form.reset();
        const std::string text = readIni(iniPath);
        // The whole file is compared, so section order, key order and CRLF line ends are part of
        // the expectation. A new key that is written at exit has to be added here.
        const std::string expected =
            "[設定]\r\nWENDOEDITリストフォルダ=" + exeFolder + "\r\n素材フォルダ=" + exeFolder +
            "\r\n追加時置換=1\r\n追加時確認=1\r\n[圧縮展開]\r\n再圧縮実行=1\r\n[表示]\r\n縦位置=" + std::to_string(top) +
            "\r\n横位置=" + std::to_string(left) + "\r\n幅=435\r\n高さ=343\r\n最大化=0" +
            "\r\nサブフォーム１縦位置=0\r\nサブフォーム１横位置=0\r\nサブフォーム２縦位置=0\r\nサブフォーム２横位置=0\r\n";
        QCOMPARE(QString::fromStdString(text), QString::fromStdString(expected));
        // The mask codes and ring starts are settings that are read but not written at exit, so
        // their defaults must not turn up in a new file.
        QVERIFY(text.find("マスク") == std::string::npos);
        QVERIFY(text.find("初期位置") == std::string::npos);
    }
}

// Each row is a small settings file, the name of one loaded value and what it should be. The
// expected column is 64 bits wide because a mask code such as 0xDEADBEEF does not fit a signed
// 32-bit integer.
void SettingsTest::valuesAreReadByTheProfileRules_data() {
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("field");
    QTest::addColumn<qlonglong>("expected");
    // Ring positions wrap into 0 to 4095: 4096 comes round to 0, and -1 in the next row to 4095.
    QTest::newRow("ring 4096 -> 0") << "[圧縮展開]\n展開時初期位置=4096\n" << "decode" << 0LL;
    QTest::newRow("ring -1 -> 4095") << "[圧縮展開]\n展開時初期位置=-1\n" << "decode" << 4095LL;
    QTest::newRow("ring hex 0xFEE") << "[圧縮展開]\n圧縮時初期位置=0xFEE\n" << "encode" << 4078LL;
    // A dollar sign marks hexadecimal just as 0x does, so $10 is 16.
    QTest::newRow("ring hex $10") << "[圧縮展開]\n圧縮時初期位置=$10\n" << "encode" << 16LL;
    QTest::newRow("mask code hex") << "[マスク]\nコード１=0xDEADBEEF\n" << "length" << 0xDEADBEEFLL;
    QTest::newRow("mask code decimal") << "[マスク]\nコード２=305419896\n" << "body" << 305419896LL;
    QTest::newRow("2 reads as true") << "[設定]\n追加時確認=2\n" << "confirm" << 1LL;
    QTest::newRow("0 reads as false") << "[設定]\n追加時置換=0\n" << "replace" << 0LL;
    // Text that is no number leaves the key's default, which is true for this switch; it is not
    // taken as false.
    QTest::newRow("yes is no number") << "[設定]\n追加時確認=yes\n" << "confirm" << 1LL;
    QTest::newRow("recompress off") << "[圧縮展開]\n再圧縮実行=0\n" << "recompress" << 0LL;
    QTest::newRow("position not a number") << "[表示]\nサブフォーム１縦位置=abc\n" << "renameTop" << 0LL;
    // Positions may be negative, as on a screen left of the main one, so the sign is kept.
    QTest::newRow("position negative") << "[表示]\nサブフォーム２横位置=-40\n" << "askLeft" << -40LL;
    // Beyond 32 bits a value is no number in range: the key's default, not the value
    // wrapped around.
    QTest::newRow("ring beyond 32 bits") << "[圧縮展開]\n展開時初期位置=4294971392\n" << "decode" << 4078LL;
    // Cut to 32 bits this would be 0xDEADBEEF, the valid code of an earlier row; the default 0
    // shows it was refused.
    QTest::newRow("mask code beyond 32 bits") << "[マスク]\nコード１=0x1DEADBEEF\n" << "length" << 0LL;
    // One below the smallest 32-bit integer; wrapped around it would become 2147483647.
    QTest::newRow("position beyond 32 bits") << "[表示]\nサブフォーム１縦位置=-2147483649\n" << "renameTop" << 0LL;
    // Blanks around the section name, the key and the value are dropped before they are matched or
    // read.
    QTest::newRow("case and blanks") << "[ 圧縮展開 ]\n  展開時初期位置  =  100  \n" << "decode" << 100LL;
}

void SettingsTest::valuesAreReadByTheProfileRules() {
    QFETCH(QString, ini);
    QFETCH(QString, field);
    QFETCH(qlonglong, expected);
    WindowFixture w({}, false, [&](WindowFixture& fx) { writeIni(fx.iniPath(), ini.toStdString()); });
    MainWindow& f = *w.form;
    const archive::CodecSettings& codec = f.editor().workspace().codec().settings();
    // Brings unsigned codes, switches and positions to one type so that a single comparison serves
    // all rows. A field name missing from this map would give 0, and so pass unnoticed in a row
    // that expects 0.
    const QMap<QString, qlonglong> values{
        {"decode", codec.DecodeRingStart},     {"encode", codec.EncodeRingStart},
        {"length", codec.masks.LengthCode},    {"body", codec.masks.BodyCode},
        {"confirm", f.editor().settings().confirmOnAdd},          {"replace", f.editor().settings().replaceOnAdd},
        {"recompress", f.editor().settings().recompress},         {"renameTop", f.editor().settings().renameTop},
        {"askLeft", f.editor().settings().askLeft}};
    QCOMPARE(values.value(field), expected);
}

void SettingsTest::changedValuesAreWrittenBackAndOtherLinesKept() {
    std::string iniPath;
    std::string material;
    WindowFixture w({}, false, [&](WindowFixture& fx) {
        iniPath = fx.iniPath();
        material = fx.path("素材/");
        // The folder has to exist before the window starts, because a stored folder that is gone
        // is read as empty.
        QVERIFY(platform::makeFolders(material));
        // Written with bare line feeds and with 2 for a switch, so that both the line ends and the
        // changed value can be seen to differ afterwards.
        writeIni(iniPath, "; the game's codes\n[マスク]\nコード１=0x1234\n[設定]\n追加時確認=2\n素材フォルダ=" + material + "\n");
    });
    QCOMPARE(w.form->editor().settings().materialFolder, material);
    w.form->editor().settings().confirmOnAdd = false;
    w.form->editor().settings().askTop = 77;
    w.form->close();  // the settings are written as the window closes
    w.form.reset();
    const platform::IniFile ini(iniPath);
    QCOMPARE(ini.readInteger("マスク", "コード１", 0), 0x1234);
    // The 2 was read as true; after the change to false it is written as 0.
    QCOMPARE(ini.readString("設定", "追加時確認", ""), std::string("0"));
    QCOMPARE(ini.readString("設定", "素材フォルダ", ""), material);
    // This key was not in the file before, so the exit has to add it and its section.
    QCOMPARE(ini.readInteger("表示", "サブフォーム２縦位置", 0), 77);
    // rfind() from position 0 is a starts-with test. The comment line is still first, now ending
    // in CRLF.
    QVERIFY(readIni(iniPath).rfind("; the game's codes\r\n", 0) == 0);
}

void SettingsTest::storedPositionIsKeptOnScreenAtBottomAndRight() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    {
        WindowFixture w({}, false, [](WindowFixture& fx) { writeIni(fx.iniPath(), "[表示]\n縦位置=5000\n横位置=9000\n"); });
        // Too large a position is pulled back until the whole frame fits. On a screen 800 high
        // with a frame 400 high, 5000 becomes 400.
        QCOMPARE(w.form->y(), screen.height() - w.form->frameGeometry().height());
        QCOMPARE(w.form->x(), screen.width() - w.form->frameGeometry().width());
    }
    {
        WindowFixture w({}, false, [](WindowFixture& fx) { writeIni(fx.iniPath(), "[表示]\n縦位置=-300\n横位置=-20\n"); });
        // Only the bottom and right edges limit the position; one above or left of the screen is
        // taken as stored.
        QCOMPARE(w.form->y(), -300);
        QCOMPARE(w.form->x(), -20);
    }
}

void SettingsTest::theWindowComesBackAtItsSizeAndMaximised() {
    {
        WindowFixture w({}, false, [](WindowFixture& fx) { writeIni(fx.iniPath(), "[表示]\n幅=700\n高さ=450\n"); });
        const std::string iniPath = w.iniPath();
        // The stored height is that of the area below the menu bar, so the bar's height is added
        // to 450, while the width is that of the whole window.
        QCOMPARE(w.form->size(), QSize(700, w.form->menuBar()->sizeHint().height() + 450));
        QVERIFY(!(w.form->windowState() & Qt::WindowMaximized));
        w.form->show();
        // The list gets its final width from the layout once the window is shown, so this wait
        // comes before the width check.
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        // The rest of the window takes a fixed 102 pixels, so a width of 700 leaves the list 598.
        QCOMPARE(w.form->controls().memberList->width(), 700 - 102);
        // Resized before maximising, so the file can be checked for 640 by 400 and not for the
        // maximised size or the 700 by 450 it was opened with.
        w.form->resize(640, w.form->menuBar()->sizeHint().height() + 400);
        w.form->showMaximized();
        QTRY_VERIFY(w.form->isMaximized());
        w.form->close();
        w.form.reset();
        // The size it comes back to when it is shown normally again.
        const std::string text = readIni(iniPath);
        // The second argument prints the whole file when the check fails.
        QVERIFY2(text.find("幅=640\r\n") != std::string::npos, text.c_str());
        QVERIFY2(text.find("高さ=400\r\n") != std::string::npos, text.c_str());
        QVERIFY2(text.find("最大化=1\r\n") != std::string::npos, text.c_str());
    }
    {
        // Kept from a larger screen: no larger than this one.
        WindowFixture w({}, false, [](WindowFixture& fx) {
            writeIni(fx.iniPath(), "[表示]\n幅=20000\n高さ=20000\n最大化=1\n");
        });
        // The stored flag is already in the window state here, before show() is called.
        QVERIFY(w.form->windowState() & Qt::WindowMaximized);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(w.form->width() <= screen.width());
        QVERIFY(w.form->height() <= screen.height());
    }
}

void SettingsTest::installFolderComesFromTheWineRegistry_data() {
    QTest::addColumn<QString>("value");  // as written in system.reg; null = no value
    QTest::addColumn<QString>("expected");  // relative to the prefix; "" = program folder
    // Four backslashes in this source are two in the registry file and one in the value, so the
    // folder is C:\Game\. The editor then uses its DATA subfolder.
    QTest::newRow("trailing backslash") << "C:\\\\Game\\\\" << "/drive_c/Game/DATA/";
    // The same folder, written without its trailing backslash.
    QTest::newRow("no trailing backslash") << "C:\\\\Game" << "/drive_c/Game/DATA/";
    QTest::newRow("lower-case drive") << "c:\\\\Game\\\\" << "/drive_c/Game/DATA/";
    // An empty value and, in the next row, a missing one are different files, but both must fall
    // back to the program folder.
    QTest::newRow("empty value") << "" << "";
    QTest::newRow("no value") << QString() << "";
}

void SettingsTest::installFolderComesFromTheWineRegistry() {
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QString prefix;
    WindowFixture w({}, false, [&](WindowFixture& fx) {
        prefix = fx.folder() + "/wine";
        writeWinePrefix(prefix, value);
        // Set inside the callback because the game folder is looked up as the window starts; after
        // construction it would be too late.
        qputenv("WINEPREFIX", prefix.toUtf8());
    });
    // The program folder is known only once the fixture exists, so the table marks it with an
    // empty string that is replaced here.
    const std::string want = expected.isEmpty() ? w.form->editor().settings().programFolder : (prefix + expected).toStdString();
    QCOMPARE(QString::fromStdString(w.form->editor().settings().gameDataFolder), QString::fromStdString(want));
}

void SettingsTest::failedWriteAtExitIsShownInAnErrorBox() {
    // A folder where the settings file should be: it can be neither read nor replaced.
    WindowFixture w({}, false, [](WindowFixture& fx) { QDir().mkpath(QString::fromStdString(fx.iniPath())); });
    // Settings that cannot be read must still leave the defaults in place.
    QCOMPARE(w.form->editor().settings().confirmOnAdd, true);
    w.form->close();  // the settings are written as the window closes
    w.form.reset();
    // The count covers the whole run, so the failed read at start must stay silent and the failed
    // write must report once.
    QCOMPARE(int(w.seam.boxes.size()), 1);
    QCOMPARE(w.seam.boxes[0].icon, DialogSeam::Icon::Error);
    QVERIFY(w.seam.boxes[0].text.contains(QString::fromStdString(w.iniPath())));
}

void SettingsTest::readOnlySettingsFileIsLeftAsItIs() {
    const std::string before = platform::utf8ToCp932("[設定]\r\n追加時確認=1\r\n").value();
    WindowFixture w({}, false, [&](WindowFixture& fx) {
        testsupport::writeFile(fx.iniPath(), before);
        // The mode is changed after the file is written, since afterwards it could not be filled.
        QVERIFY(::chmod(fx.iniPath().c_str(), 0444) == 0);
    });
    // Differs from the stored 1, so the exit really has something to write.
    w.form->editor().settings().confirmOnAdd = false;
    w.form->close();  // the settings are written as the window closes
    w.form.reset();
    // The write fails as on a read-only file anywhere: the file keeps its bytes and its
    // mode, nothing is left beside it, and the one box names it.
    QCOMPARE(testsupport::readFile(w.iniPath()), before);
    struct stat info;
    QVERIFY(::stat(w.iniPath().c_str(), &info) == 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    QCOMPARE(int(info.st_mode & 07777), 0444);
    // Hidden files are listed too, so a temporary file left from a failed replacement would be
    // found.
    QCOMPARE(QDir(w.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromStdString(platform::fileNamePart(w.iniPath()))});
    QCOMPARE(int(w.seam.boxes.size()), 1);
    QCOMPARE(w.seam.boxes[0].icon, DialogSeam::Icon::Error);
    QVERIFY(w.seam.boxes[0].text.contains(QString::fromStdString(w.iniPath())));
}

void SettingsTest::windowAtTheLargestPlaceIsWrittenBackOnScreen() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    std::string iniPath;
    WindowFixture w({}, false, [&](WindowFixture& fx) {
        iniPath = fx.iniPath();
        // The largest 32-bit integer: adding the window's height or width to it in 32 bits would
        // overflow, so the limit has to be worked out without that sum.
        writeIni(iniPath, "[表示]\n縦位置=2147483647\n横位置=2147483647\nサブフォーム１縦位置=2147483647\n");
    });
    const int top = screen.height() - w.form->frameGeometry().height();
    const int left = screen.width() - w.form->frameGeometry().width();
    QCOMPARE(w.form->y(), top);
    QCOMPARE(w.form->x(), left);
    w.form->close();  // the settings are written as the window closes
    w.form.reset();
    const platform::IniFile ini(iniPath);
    // What goes back is the corrected place where the window stood, not the number that was read.
    QCOMPARE(ini.readInteger("表示", "縦位置", 0), top);
    QCOMPARE(ini.readInteger("表示", "横位置", 0), left);
}

void SettingsTest::foldersAreWrittenBackOnlyWhenTheFileCanHoldThem() {
    std::string iniPath;
    std::string lines;
    WindowFixture w({}, true, [&](WindowFixture& fx) {
        iniPath = fx.iniPath();
        // Raw bytes that are no CP932 text, and a folder that is gone.
        lines = "[\x90\xdd\x92\xe8]\r\n"  // 設定
                "\x91\x66\x8d\xde\x83\x74\x83\x48\x83\x8b\x83\x5f=/srv/\xff\xfe/\r\n"  // 素材フォルダ
                "WENDOEDIT\x83\x8a\x83\x58\x83\x67\x83\x74\x83\x48\x83\x8b\x83\x5f=" +
                fx.path("gone/") + "\r\n";  // WENDOEDITリストフォルダ
        // Written as raw bytes because \xff\xfe is not CP932 text and could not come out of
        // writeIni().
        testsupport::writeFile(iniPath, lines);
    });
    MainWindow& form = *w.form;
    // Neither folder exists: both are taken as empty values.
    QCOMPARE(form.editor().settings().materialFolder, std::string());
    QCOMPARE(form.editor().settings().listFolder, std::string());

    // A list exported into a folder whose name CP932 cannot hold.
    testsupport::writeArchive(w.path("a.tbl"), {{"m.bmp", "m"}});
    // The answers for the open and save dialogs are queued before the clicks that ask for them.
    w.seam.openAnswers.push_back({QString::fromStdString(w.path("a.tbl"))});
    QTest::mouseClick(form.controls().openButton, Qt::LeftButton);
    QVERIFY(platform::makeFolders(w.path("café/")));
    w.seam.saveAnswers.push_back(QString::fromStdString(w.path("café/a list.tbl")));
    QTest::mouseClick(form.controls().listButton, Qt::LeftButton);
    // Exporting a list makes its folder the new list folder, even though this name cannot be
    // stored later.
    QCOMPARE(form.editor().settings().listFolder, w.path("café/"));
    QCOMPARE(testsupport::readFile(w.path("café/a list.tbl")), std::string("m.bmp,0,1,a.tbl\r\n"));
    w.seam.answers.push_back(DialogSeam::Answer::No);  // the save prompt
    w.form->close();  // the settings are written as the window closes
    w.form.reset();

    // Both lines as they were, byte for byte; the other keys added after them.
    const std::string written = testsupport::readFile(iniPath);
    // The list folder changed in memory, yet its old line has to survive: a name that CP932 cannot
    // hold must not replace what is there.
    QVERIFY2(written.rfind(lines, 0) == 0, written.c_str());
    QVERIFY(written.find("caf") == std::string::npos);
    // A question mark would mean the name was written after all, with a substitute for the letter
    // that has no CP932 code.
    QVERIFY(written.find('?') == std::string::npos);
}

void SettingsTest::installedProgramStartsDialogsWhereTheUserKeepsFiles_data() {
    QTest::addColumn<QString>("installDir");  // INSTALLDIR in the Wine prefix; null: no game
    QTest::addColumn<QString>("expected");    // relative to the test's folder
    QTest::newRow("no game: the home folder") << QString() << "home/";
    QTest::newRow("the game's data folder") << "C:\\\\Game\\\\" << "wine/drive_c/Game/DATA/";
}

void SettingsTest::installedProgramStartsDialogsWhereTheUserKeepsFiles() {
    // An installed program (no settings file beside it, no MORAPACK_HOME) keeps its
    // settings and staging in hidden folders of the user's: the file dialogs start where
    // the user keeps files instead, and no folder is made before something is written.
    QFETCH(QString, installDir);
    QFETCH(QString, expected);
    QTemporaryDir root;
    const QString home = root.path() + "/home";
    QVERIFY(QDir().mkpath(home));
    const QString prefix = root.path() + "/wine";
    // Without a game the prefix is not created, but WINEPREFIX still points to it below, so a real
    // prefix on the machine running the test is not consulted.
    if (!installDir.isNull()) {
        writeWinePrefix(prefix, installDir);
        // writeWinePrefix() stops at drive_c/Game; the data folder must be there for the dialogs
        // to start in it.
        QVERIFY(QDir().mkpath(prefix + "/drive_c/Game/DATA"));
    }
    // Has to come before the MainWindow, which takes its folders from these variables. Declared
    // after `root`, it is destroyed first, so the old environment is back before the folder is
    // removed.
    const EnvironmentValues environment({{"MORAPACK_HOME", QByteArray()},
                                         {"HOME", home.toUtf8()},
                                         {"XDG_CONFIG_HOME", (root.path() + "/config").toUtf8()},
                                         {"XDG_DATA_HOME", (root.path() + "/data").toUtf8()},
                                         {"WINEPREFIX", prefix.toUtf8()}});
    const std::string want = (root.path() + "/" + expected).toStdString();
    const QString settingsFile = root.path() + "/config/morapack/" + QString::fromLatin1(platform::kSettingsFileName);
    {
        // The window is built directly here, without the fixture and its own folder. The seam is
        // declared first so that it outlives the form that refers to it.
        ScriptedSeam seam;
        MainWindow form(seam, {});
        QVERIFY(form.editor().workspace().folders().installed);
        QCOMPARE(QString::fromStdString(form.editor().settings().gameDataFolder), QString::fromStdString(want));
        QCOMPARE(QString::fromStdString(form.editor().settings().materialFolder), QString::fromStdString(want));
        QCOMPARE(form.editor().settings().listFolder, want);
        QCOMPARE(form.editor().settings().gameDataFolder, want);
        // Neither folder may exist after start; the settings folder comes with the write at close,
        // and the data folder not even then.
        QVERIFY(!QFileInfo::exists(root.path() + "/config"));
        QVERIFY(!QFileInfo::exists(root.path() + "/data"));
        form.close();  // the settings are written as the window closes
    }
    QVERIFY(QFileInfo(settingsFile).isFile());
    QVERIFY2(!QFileInfo::exists(root.path() + "/data"), "nothing was staged");
    // Hidden entries are listed as well: the home folder is only where the dialogs start, and the
    // program leaves nothing in it.
    QCOMPARE(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void SettingsTest::fileAnEditorSavedInUnicodeStaysInItsEncoding_data() {
    // Passed as an int, so the enum needs no registration with Qt's type system; the test casts it
    // back.
    QTest::addColumn<int>("encoding");
    QTest::newRow("utf-8") << int(platform::TextEncoding::Utf8);
    QTest::newRow("utf-8 with mark") << int(platform::TextEncoding::Utf8WithMark);
    QTest::newRow("utf-16le") << int(platform::TextEncoding::Utf16Le);
}

// A settings file from Notepad or a Linux editor: its codes are read, and what the
// window writes at exit goes in in the file's own encoding, folders whose names CP932
// cannot hold included.
void SettingsTest::fileAnEditorSavedInUnicodeStaysInItsEncoding() {
    QFETCH(int, encoding);
    // Gives the file's bytes as an editor would save them. Plain UTF-8 gets no mark, so the
    // program can tell it only from its content.
    const auto bytesOf = [encoding](const std::string& text) {
        switch (platform::TextEncoding(encoding)) {
        case platform::TextEncoding::Utf8WithMark: return "\xEF\xBB\xBF" + text;
        case platform::TextEncoding::Utf16Le: return "\xFF\xFE" + platform::utf8ToUtf16(text, false).value();
        default: return text;
        }
    };
    std::string iniPath;
    std::string lines;
    WindowFixture w({}, true, [&](WindowFixture& fx) {
        iniPath = fx.iniPath();
        // Made before the window starts; otherwise the stored folder would be read as empty and
        // the accented name would not be tested.
        QVERIFY(platform::makeFolders(fx.path("José/")));
        lines = "[マスク]\r\nコード１=0x5A17C3E1\r\nコード２=0x9E3779B9\r\n[設定]\r\n素材フォルダ=" +
                fx.path("José/") + "\r\n";
        testsupport::writeFile(iniPath, bytesOf(lines));
    });
    MainWindow& form = *w.form;
    // Matches only if the file was decoded in its own encoding; read as CP932, the accented letter
    // would come out wrong.
    QCOMPARE(form.editor().settings().materialFolder, w.path("José/"));

    // A list exported into another folder whose name CP932 cannot hold, from an
    // archive masked with the codes of the file (those of ScopedMasks).
    {
        testsupport::ScopedMasks masks;
        // The archive below is written with the test codec and opened with the window's, so both
        // must hold the same codes.
        QCOMPARE(form.editor().workspace().codec().settings().masks.LengthCode, testsupport::codec().settings().masks.LengthCode);
        QCOMPARE(form.editor().workspace().codec().settings().masks.BodyCode, testsupport::codec().settings().masks.BodyCode);
        testsupport::writeArchive(w.path("a.tbl"), {{"m.bmp", "m"}});
    }
    w.seam.openAnswers.push_back({QString::fromStdString(w.path("a.tbl"))});
    QTest::mouseClick(form.controls().openButton, Qt::LeftButton);
    QVERIFY(platform::makeFolders(w.path("naïve/")));
    w.seam.saveAnswers.push_back(QString::fromStdString(w.path("naïve/a list.tbl")));
    QTest::mouseClick(form.controls().listButton, Qt::LeftButton);
    // The right member name in the list also shows that the masked archive was opened with the
    // codes from the settings file.
    QCOMPARE(testsupport::readFile(w.path("naïve/a list.tbl")), std::string("m.bmp,0,1,a.tbl\r\n"));
    w.seam.answers.push_back(DialogSeam::Answer::No);  // the save prompt
    w.form->close();
    w.form.reset();

    const std::string written = testsupport::readFile(iniPath);
    QCOMPARE(int(platform::textEncodingOf(written)), encoding);
    // Takes the mark off before comparing: two bytes for UTF-16, three for UTF-8 with a mark and
    // none for plain UTF-8.
    const std::string text = platform::TextEncoding(encoding) == platform::TextEncoding::Utf16Le
                                 ? platform::utf16ToUtf8(written.substr(2), false).value()
                                 : written.substr(platform::byteOrderMarkOf(platform::TextEncoding(encoding)).size());
    // Every byte is of the file's encoding: no CP932 line went in.
    QVERIFY2(platform::isValidUtf8(text), text.c_str());
    // The original lines stay as they were, and the new folder key follows directly because their
    // last section is the one it belongs to.
    QVERIFY2(text.rfind(lines + "WENDOEDITリストフォルダ=" + w.path("naïve/") + "\r\n", 0) == 0, text.c_str());
    // Keys of sections that were not in the file are added in the same encoding, too.
    QVERIFY(text.find("再圧縮実行=1\r\n") != std::string::npos);
}

QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
