// The Qt-free case folding (used by morapack-tool) against the window's own: for every
// character that CP932 holds, both fold it alike, and two names are "the same name"
// for one exactly when they are for the other.

#include <QString>
#include <QTest>

#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/name_fold.h"

namespace {

// Every character CP932 can encode, as its bytes.
std::vector<std::string> cp932Characters() {
    std::vector<std::string> characters;
    for (int b = 0x20; b < 0x7F; ++b) characters.push_back(std::string(1, char(b)));
    for (int b = 0xA1; b < 0xE0; ++b) characters.push_back(std::string(1, char(b)));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            const std::string bytes{char(lead), char(trail)};
            if (platform::cp932ToUtf8(bytes).find("\\x") == std::string::npos) characters.push_back(bytes);
        }
    }
    return characters;
}

QString decoded(const std::string& bytes) { return QString::fromStdString(platform::cp932ToUtf8(bytes)); }

}  // namespace

class TestNameFold : public QObject {
    Q_OBJECT

private slots:
    void foldsEveryCp932CharacterAsQtDoes() {
        const std::vector<std::string> characters = cp932Characters();
        QVERIFY(characters.size() > 7000);
        int cased = 0;
        for (const std::string& bytes : characters) {
            const QString text = decoded(bytes);
            const QString ours = QString::fromStdString(platform::foldCase(text.toStdString()));
            QCOMPARE(ours, text.toCaseFolded());
            if (text.toCaseFolded() != text) ++cased;
        }
        QVERIFY(cased > 100);  // ASCII, full-width, Greek, Cyrillic, Roman numerals
    }

    void sameNameAgreesWithTheListsComparison() {
        const std::vector<std::string> characters = cp932Characters();
        for (const std::string& bytes : characters) {
            const QString text = decoded(bytes);
            for (const QString& variant : {text.toUpper(), text.toLower(), text.toCaseFolded()}) {
                const auto other = platform::utf8ToCp932(variant.toStdString());
                if (!other) continue;
                const std::string a = "x" + bytes + ".bmp";
                const std::string b = "X" + *other + ".BMP";
                QCOMPARE(platform::sameNameIgnoringCase(a, b),
                         QString::compare(decoded(a), decoded(b), Qt::CaseInsensitive) == 0);
            }
        }
        // Bytes that are not CP932 compare by their escapes.
        QVERIFY(platform::sameNameIgnoringCase("a\x81", "A\x81"));
        QVERIFY(!platform::sameNameIgnoringCase("a\x81", "a\x82"));
    }
};

QTEST_MAIN(TestNameFold)
#include "tst_namefold.moc"
