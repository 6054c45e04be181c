/*
 * Checks which notifications a change to the player's choices sends, and how often. A table pairs
 * each change with six expected counts, and heard() runs the change on a fresh Choices while spies
 * count the signals. Further tests connect listeners to read the values that arrive, and push the
 * volume past both ends of its range.
 */
#include "app/Choices.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// How often each listener heard, in the order of Choices' signals: help,
// guide, picture, sound, full screen, and any change at all.
QList<int> heard(const Choices &choices, const std::function<void()> &change)
{
    // The spies must be in place before change() runs, since a spy counts only what is emitted
    // after its construction. The change has to act on this same object, or all counts stay 0.
    QSignalSpy help(&choices, &Choices::helpChanged);
    QSignalSpy guide(&choices, &Choices::guideChanged);
    QSignalSpy picture(&choices, &Choices::pictureChanged);
    QSignalSpy sound(&choices, &Choices::soundChanged);
    QSignalSpy fullScreen(&choices, &Choices::fullScreenChanged);
    QSignalSpy changed(&choices, &Choices::changed);
    change();
    return {int(help.count()), int(guide.count()), int(picture.count()),
            int(sound.count()), int(fullScreen.count()), int(changed.count())};
}

} // namespace

// Lets QtTest store the function in a table column and fetch it again through QVariant.
Q_DECLARE_METATYPE(std::function<void(Choices &)>)

// The player's choices in one place: whatever changes them, each listener
// hears of its own choice once, and only when it changed.
class ChoicesTest : public QObject
{
    Q_OBJECT

private slots:
    void eachListenerHearsOfItsOwnChangeOnce_data();
    void eachListenerHearsOfItsOwnChangeOnce();
    void listenersHearTheNewValue();
    void theVolumeStaysWithinItsRange();
};

void ChoicesTest::eachListenerHearsOfItsOwnChangeOnce_data()
{
    QTest::addColumn<std::function<void(Choices &)>>("change");
    QTest::addColumn<QList<int>>("expected");

    const auto with = [](const std::function<void(Options &)> &edit) {
        // Captures edit by value because the table row outlives this call. All edits go in through
        // one apply(), so a row can change several fields at once.
        return std::function<void(Choices &)>([edit](Choices &choices) {
            Options options = choices.now();
            edit(options);
            choices.apply(options);
        });
    };
    QTest::newRow("nothing") << with([](Options &) {}) << QList<int>{0, 0, 0, 0, 0, 0};
    QTest::newRow("the help") << with([](Options &o) { o.help = false; }) << QList<int>{1, 0, 0, 0, 0, 1};
    QTest::newRow("the guide") << with([](Options &o) { o.guide = false; }) << QList<int>{0, 1, 0, 0, 0, 1};
    // Two fields share one signal here, so the picture count is 1, not 2.
    QTest::newRow("shadows and smoothing at once")
        << with([](Options &o) {
               o.shadows = false;
               o.antialiasing = false;
           })
        << QList<int>{0, 0, 1, 0, 0, 1};
    QTest::newRow("mute and volume at once")
        << with([](Options &o) {
               o.muted = true;
               o.volume = 30;
           })
        << QList<int>{0, 0, 0, 1, 0, 1};
    QTest::newRow("full screen") << with([](Options &o) { o.fullScreen = true; }) << QList<int>{0, 0, 0, 0, 1, 1};
    // Five groups change in one apply(), yet the last count stays 1.
    QTest::newRow("everything") << with([](Options &o) {
        o = Options();
        o.help = false;
        o.guide = false;
        o.shadows = false;
        o.muted = true;
        o.fullScreen = true;
    }) << QList<int>{1, 1, 1, 1, 1, 1};
    // Relies on help being on in a fresh Choices.
    QTest::newRow("a setter to the same value") << std::function<void(Choices &)>([](Choices &c) { c.setHelp(true); })
                                                << QList<int>{0, 0, 0, 0, 0, 0};
    QTest::newRow("the mute's setter") << std::function<void(Choices &)>([](Choices &c) { c.setMuted(true); })
                                       << QList<int>{0, 0, 0, 1, 0, 1};
    QTest::newRow("the smoothing's setter")
        << std::function<void(Choices &)>([](Choices &c) { c.setAntialiasing(false); })
        << QList<int>{0, 0, 1, 0, 0, 1};
}

void ChoicesTest::eachListenerHearsOfItsOwnChangeOnce()
{
    QFETCH(std::function<void(Choices &)>, change);
    QFETCH(QList<int>, expected);
    Choices choices;
    QCOMPARE(heard(choices, [&] { change(choices); }), expected);
}

void ChoicesTest::listenersHearTheNewValue()
{
    Choices choices;
    // These start opposite to the saved values, except antialiasing, so a signal that never
    // arrives fails the checks.
    bool shadows = true;
    bool antialiasing = true;
    bool muted = false;
    int volume = 100;
    connect(&choices, &Choices::pictureChanged, this, [&](bool s, bool a) {
        shadows = s;
        antialiasing = a;
    });
    connect(&choices, &Choices::soundChanged, this, [&](bool m, int v) {
        muted = m;
        volume = v;
    });
    Options saved;
    saved.shadows = false;
    saved.muted = true;
    saved.volume = 0;
    // No event loop runs before the checks: the slots are called directly, within the emitting
    // call.
    choices.apply(saved);
    QVERIFY(!shadows);
    QVERIFY(antialiasing);
    QVERIFY(muted);
    QCOMPARE(volume, 0);
    QCOMPARE(choices.now().volume, 0);
}

void ChoicesTest::theVolumeStaysWithinItsRange()
{
    Choices choices;
    choices.setVolume(140);
    QCOMPARE(choices.now().volume, 100);
    // Starts from 100, so reaching 0 takes a real change.
    choices.setVolume(-5);
    QCOMPARE(choices.now().volume, 0);
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(ChoicesTest)
#include "ChoicesTest.moc"
