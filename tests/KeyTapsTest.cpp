/*
 * Replays short scripts of key events and frames and checks which keys a frame reads. The data
 * table pairs a script with one expected string per frame, and play runs it on a KeyTaps of its
 * own. The whole list is compared, so a missing or extra frame fails too. The rule behind the rows
 * is that a press lasts until a frame has read it, even if its release comes first, unless the
 * focus is lost.
 */
#include "scene/KeyTaps.h"

#include <QTest>

namespace {

// Plays a script of key events and frames on fresh key taps and returns the
// keys that each frame read, one string per frame. In the script "+W" presses
// W, "-W" releases it, "|" is a frame (read the keys, then end the frame) and
// "~" loses the keyboard focus.
QStringList play(const QString &script)
{
    KeyTaps taps;
    QStringList frames;
    for (const QString &token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token == QLatin1String("|")) {
            QString seen;
            // Codes are tried in rising order, so the string does not depend on the order of the
            // presses: W held, then Q tapped, reads "QW".
            for (int key = 0; key < KeyboardState::keyCount; ++key)
                if (taps.state().isPressed(key))
                    seen += QChar(key);
            frames << seen;
            // Must follow the read: a key already released again is dropped here, after one frame
            // has seen it.
            taps.endFrame();
        } else if (token == QLatin1String("~")) {
            taps.releaseAll();
        } else {
            const int key = token.at(1).unicode();
            if (token.startsWith(QLatin1Char('+')))
                taps.press(key);
            else
                taps.release(key);
        }
    }
    return frames;
}

} // namespace

class KeyTapsTest : public QObject
{
    Q_OBJECT

private slots:
    void framesSeeTheKeys_data();
    void framesSeeTheKeys();
};

void KeyTapsTest::framesSeeTheKeys_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");

    // An empty string is a frame that read no key; an empty list would mean no frame at all.
    QTest::newRow("nothing pressed") << "| |" << QStringList{"", ""};
    QTest::newRow("a key held across frames") << "+W | | -W |" << QStringList{"W", "W", ""};
    QTest::newRow("a tap between two frames reaches exactly one") << "| +2 -2 | |" << QStringList{"", "2", ""};
    QTest::newRow("a tap before the first frame") << "+1 -1 | |" << QStringList{"1", ""};
    QTest::newRow("two taps of one key between frames are one frame") << "+3 -3 +3 -3 | |" << QStringList{"3", ""};
    QTest::newRow("taps of two keys between frames") << "+1 -1 +W -W | |" << QStringList{"1W", ""};
    QTest::newRow("a held key released between frames goes at once") << "+W | -W |" << QStringList{"W", ""};
    QTest::newRow("auto-repeat keeps a held key held") << "+W | -W +W | -W +W | -W |"
                                                       << QStringList{"W", "W", "W", ""};
    // The first frame has seen the first press but not the second, so the second frame still reads
    // W although it is already released.
    QTest::newRow("tapped again while held") << "+W | -W +W -W | |" << QStringList{"W", "W", ""};
    QTest::newRow("one key tapped while another is held") << "+W | +Q -Q | -W |"
                                                          << QStringList{"W", "QW", ""};
    QTest::newRow("focus loss releases a held key") << "+W | ~ |" << QStringList{"W", ""};
    QTest::newRow("focus loss drops a tap not yet seen") << "+2 -2 ~ |" << QStringList{""};
    QTest::newRow("a release of a key never pressed") << "-W | +W |" << QStringList{"", "W"};
    QTest::newRow("codes above 127 are never held") << "+\u0100 |" << QStringList{""};
}

void KeyTapsTest::framesSeeTheKeys()
{
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    QCOMPARE(play(script), expected);
}

QTEST_APPLESS_MAIN(KeyTapsTest)
#include "KeyTapsTest.moc"
