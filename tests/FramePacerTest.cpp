#include "app/FramePacer.h"

#include <QtTest>

#include <cstdint>

namespace {

constexpr std::int64_t nsPerMs = 1000000;

// Runs the loop as the run's timer does for a simulated second: each frame
// takes costMs, then the timer waits the whole milliseconds the pacer asks
// for (and a timer that wakes late by lateMs more). Counts the frames that
// start within the second.
int framesInASecond(FramePacer &pacer, double costMs, double lateMs = 0.0)
{
    std::int64_t now = 0;
    int frames = 0;
    while (now < 1000 * nsPerMs) {
        pacer.frameStarted(now);
        ++frames;
        now += std::int64_t(costMs * double(nsPerMs));
        now += pacer.msUntilDue(now) * nsPerMs + std::int64_t(lateMs * double(nsPerMs));
    }
    return frames;
}

} // namespace

// The loop runs a frame per refresh of the screen, never more, and at the
// fallback interval where the screen does not tell its rate.
class FramePacerTest : public QObject
{
    Q_OBJECT

private slots:
    void framesFollowTheRefreshRate_data();
    void framesFollowTheRefreshRate();
    void aLateFrameDoesNotBringTheNextOnesCloser();
    void aFixedRateOutlastsTheScreens();
};

void FramePacerTest::framesFollowTheRefreshRate_data()
{
    QTest::addColumn<double>("refreshRate");
    QTest::addColumn<double>("costMs");
    QTest::addColumn<double>("lateMs");
    QTest::addColumn<int>("expected");

    // 144 Hz: a refresh every 6.94 ms, which whole milliseconds of waiting
    // cannot hit one by one, and do over the second.
    QTest::newRow("144 Hz, a cheap frame") << 144.0 << 1.0 << 0.0 << 144;
    QTest::newRow("144 Hz, a frame of 5 ms") << 144.0 << 5.0 << 0.0 << 144;
    QTest::newRow("144 Hz, a timer late by 0.5 ms") << 144.0 << 1.0 << 0.5 << 144;
    QTest::newRow("120 Hz") << 120.0 << 2.0 << 0.0 << 120;
    QTest::newRow("60 Hz") << 60.0 << 2.0 << 0.0 << 60;
    // A frame that takes longer than the refresh: as many as fit.
    QTest::newRow("144 Hz, a frame of 10 ms") << 144.0 << 10.0 << 0.0 << 100;
    // Where the screen says nothing, every 16 ms, as before: 1000 / 16.
    QTest::newRow("unknown rate") << 0.0 << 1.0 << 0.0 << 63;
}

void FramePacerTest::framesFollowTheRefreshRate()
{
    QFETCH(double, refreshRate);
    QFETCH(double, costMs);
    QFETCH(double, lateMs);
    QFETCH(int, expected);

    FramePacer pacer;
    pacer.setRefreshRate(refreshRate);
    QCOMPARE(framesInASecond(pacer, costMs, lateMs), expected);
}

// A frame that comes 30 ms late at 144 Hz is followed by the next one a
// whole refresh later, not by a burst that makes up for the lost ones.
void FramePacerTest::aLateFrameDoesNotBringTheNextOnesCloser()
{
    FramePacer pacer;
    pacer.setRefreshRate(144.0);
    pacer.frameStarted(0);
    pacer.frameStarted(37 * nsPerMs);
    // 37 + 6.94 = 43.94: 7 ms from 37.
    QCOMPARE(pacer.msUntilDue(37 * nsPerMs), 7);
    QCOMPARE(pacer.msUntilDue(40 * nsPerMs), 4);
    QCOMPARE(pacer.msUntilDue(50 * nsPerMs), 0);
}

// The screen's rate is followed until a rate is fixed (0 for none, as a
// test of the fallback does); from then on a screen's rate changes nothing.
void FramePacerTest::aFixedRateOutlastsTheScreens()
{
    FramePacer pacer;
    pacer.followScreen(144.0);
    QCOMPARE(pacer.refreshRate(), 144.0);
    pacer.followScreen(60.0);
    QCOMPARE(pacer.refreshRate(), 60.0);
    pacer.fixRefreshRate(0.0);
    pacer.followScreen(144.0);
    QCOMPARE(pacer.refreshRate(), 0.0);
    QCOMPARE(pacer.intervalMs(), FramePacer::fallbackIntervalMs);
}

QTEST_MAIN(FramePacerTest)
#include "FramePacerTest.moc"
