#include "app/KeyLabels.h"

#include <QTest>

// What a keyboard of each layout prints on the keys that the crane's keys,
// Shift and the cameras sit on, by their place.
class KeyLabelsTest : public QObject
{
    Q_OBJECT

private slots:
    void eachLayoutLabelsThePlacesAsItsKeyboardPrintsThem_data();
    void eachLayoutLabelsThePlacesAsItsKeyboardPrintsThem();
    void theHelpNamesTheKeysByTheLayout_data();
    void theHelpNamesTheKeysByTheLayout();
};

void KeyLabelsTest::eachLayoutLabelsThePlacesAsItsKeyboardPrintsThem_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("label");

    QTest::newRow("US, W's place") << "us" << keyplace::w << "W";
    QTest::newRow("US, 1's place") << "us" << keyplace::digit1 << "1";
    QTest::newRow("French, W's place") << "fr" << keyplace::w << "Z";
    QTest::newRow("French, Q's place") << "fr" << keyplace::q << "A";
    QTest::newRow("French, A's place") << "fr" << keyplace::a << "Q";
    QTest::newRow("French, Z's place") << "fr" << 52 << "W";
    // The French number row types & é " unshifted: it is known by its digits.
    QTest::newRow("French, 1's place") << "fr" << keyplace::digit1 << "1";
    QTest::newRow("French, 2's place") << "fr" << keyplace::digit2 << "2";
    QTest::newRow("German, Y's place") << "de" << 29 << "Z";
    QTest::newRow("German, ;'s place") << "de" << 47 << "Ö";
    QTest::newRow("Dvorak, W's place") << "us(dvorak)" << keyplace::w << ",";
    // Nothing printed of its own: the lists name the key by what it types.
    QTest::newRow("US, Shift") << "us" << keyplace::leftShift << "";
    QTest::newRow("US, F1") << "us" << 67 << "";
    QTest::newRow("US, no place") << "us" << 0 << "";
    QTest::newRow("US, past every place") << "us" << 300 << "";
}

void KeyLabelsTest::eachLayoutLabelsThePlacesAsItsKeyboardPrintsThem()
{
    QFETCH(QString, layout);
    QFETCH(int, place);
    QFETCH(QString, label);
    const int variant = int(layout.indexOf(QLatin1Char('(')));
    const ActionMap::PlaceLabels labels = variant < 0
                                              ? KeyLabels::ofLayout(layout)
                                              : KeyLabels::ofLayout(layout.left(variant), layout.mid(variant + 1).chopped(1));
    QCOMPARE(labels(place), label);
}

void KeyLabelsTest::theHelpNamesTheKeysByTheLayout_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("US") << "us" << QStringList({"W", "A / D", "Q / E", "R / F", "T / G", "Shift", "1 / 2 / 3"});
    QTest::newRow("French") << "fr" << QStringList({"Z", "Q / D", "A / E", "R / F", "T / G", "Shift", "1 / 2 / 3"});
    QTest::newRow("German") << "de" << QStringList({"W", "A / D", "Q / E", "R / F", "T / G", "Shift", "1 / 2 / 3"});
}

// The rows of the crane's keys, Shift and the cameras, as the key help and
// --help show them; the commands keep their letters.
void KeyLabelsTest::theHelpNamesTheKeysByTheLayout()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, rows);
    const QStringList all = ActionMap().allRowKeys(KeyLabels::ofLayout(layout));
    QCOMPARE(all.mid(0, rows.size()), rows);
    QVERIFY2(all.contains(QStringLiteral("Ctrl+Q")), qPrintable(all.join(QLatin1Char('|'))));
    QVERIFY2(all.contains(QStringLiteral("Ctrl+,")), qPrintable(all.join(QLatin1Char('|'))));
}

QTEST_GUILESS_MAIN(KeyLabelsTest)
#include "KeyLabelsTest.moc"
