#include "app/DesktopTexts.h"

#include <QFile>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

const QString sourceDir = QStringLiteral(MAVLE_SOURCE_DIR);

// Every "key=value" and "key[language]=value" of the desktop entry's group.
QMultiMap<QString, QString> desktopEntry(const QString &path)
{
    QMultiMap<QString, QString> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            entries.insert(line.left(equals), line.mid(equals + 1));
    }
    return entries;
}

// The component's summary and its description's paragraphs, in the order
// the file has them, each as "summary" or "p", with its language or none.
struct MetaText
{
    QString field;
    QString language;
    QString text;
};

QVector<MetaText> metainfo(const QString &path)
{
    QVector<MetaText> texts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    QXmlStreamReader xml(&file);
    int releases = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("releases"))
            ++releases;
        else if (xml.isEndElement() && xml.name() == QLatin1String("releases"))
            --releases;
        if (!xml.isStartElement() || releases > 0)
            continue;
        const QString name = xml.name().toString();
        if (name != QLatin1String("summary") && name != QLatin1String("p"))
            continue;
        const QString language = xml.attributes().value(QLatin1String("xml:lang")).toString();
        // Runs of white space, line breaks among them, are one space, as
        // AppStream reads a paragraph.
        texts.append({name, language, xml.readElementText().simplified()});
    }
    return texts;
}

} // namespace

// The desktop entry and the AppStream metadata say what the program's
// translation says: each English text of the table is in the file, and
// beside it the German that the program's own translation gives it.
class DesktopTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void desktopEntryCarriesTheGerman();
    void metainfoCarriesTheGerman();

private:
    QString german(const char *english) const { return m_german.translate("Desktop", english); }

    QTranslator m_german;
};

void DesktopTextsTest::initTestCase()
{
    QVERIFY2(m_german.load(QStringLiteral(":/translations/mavle_de.qm")), "the program carries no German");
}

void DesktopTextsTest::desktopEntryCarriesTheGerman()
{
    const QMultiMap<QString, QString> entry = desktopEntry(sourceDir + QStringLiteral("/data/mavle.desktop"));
    QVERIFY(!entry.isEmpty());
    int keys = 0;
    for (const DesktopText &text : desktopTexts) {
        const QString key = QString::fromLatin1(text.field);
        if (!key.front().isUpper())
            continue;
        ++keys;
        QCOMPARE(entry.value(key), QString::fromUtf8(text.text));
        const QString translated = german(text.text);
        QVERIFY2(!translated.isEmpty(), text.text);
        QCOMPARE(entry.value(key + QStringLiteral("[de]")), translated);
    }
    QCOMPARE(keys, 4);
}

// The paragraphs in the order of the table, each English one followed by
// its German.
void DesktopTextsTest::metainfoCarriesTheGerman()
{
    const QVector<MetaText> texts = metainfo(sourceDir + QStringLiteral("/data/invalid.mavle.Mavle.metainfo.xml"));
    QVector<MetaText> expected;
    for (const DesktopText &text : desktopTexts) {
        const QString field = QString::fromLatin1(text.field);
        if (field.front().isUpper())
            continue;
        const QString translated = german(text.text);
        QVERIFY2(!translated.isEmpty(), text.text);
        expected.append({field, QString(), QString::fromUtf8(text.text)});
        expected.append({field, QStringLiteral("de"), translated});
    }
    QCOMPARE(texts.size(), expected.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(texts[i].field, expected[i].field);
        QCOMPARE(texts[i].language, expected[i].language);
        QCOMPARE(texts[i].text, expected[i].text);
    }
}

QTEST_GUILESS_MAIN(DesktopTextsTest)
#include "DesktopTextsTest.moc"
