#include "scene/FrameClock.h"
#include "support/Compare.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <cmath>

// Floats compared bit for bit: the clock's arithmetic is fixed, so a result
// that is merely close is a different computation.
#define COMPARE_EXACTLY(actual, expected)                      \
    QVERIFY2(sameBits((actual), (expected)),                   \
             qPrintable(QStringLiteral("expected %1, saw %2")  \
                            .arg(double(expected), 0, 'g', 10) \
                            .arg(double(actual), 0, 'g', 10)))

class FrameClockTest : public QObject
{
    Q_OBJECT

private slots:
    void newClockReadsZero();
    void advanceSetsFrameTimeAndSumsTotal_data();
    void advanceSetsFrameTimeAndSumsTotal();
    void tickMeasuresElapsedMilliseconds();
    void firstTickCoversTimeSinceConstruction();
    void ticksAddUpToTheTimeThatPassed();
    void restartChangesNeitherFrameTimeNorTotal();
    void tickAfterRestartLeavesThePausedTimeOut();
};

void FrameClockTest::newClockReadsZero()
{
    const FrameClock clock;
    QCOMPARE(clock.frameTime(), 0.0f);
    QCOMPARE(clock.totalTime(), 0.0f);
}

void FrameClockTest::advanceSetsFrameTimeAndSumsTotal_data()
{
    QTest::addColumn<QList<int>>("frames");
    QTest::newRow("one 16 ms frame") << QList<int>{16};
    QTest::newRow("zero") << QList<int>{0};
    QTest::newRow("zero after a frame") << QList<int>{20, 0};
    QTest::newRow("steady 16 ms") << QList<int>{16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
    QTest::newRow("uneven") << QList<int>{1, 999, 17, 250, 3};
    QTest::newRow("long first frame") << QList<int>{2500, 16, 17};
    QTest::newRow("one millisecond each") << QList<int>(1000, 1);
}

void FrameClockTest::advanceSetsFrameTimeAndSumsTotal()
{
    QFETCH(QList<int>, frames);
    FrameClock clock;
    float total = 0.0f;
    for (int milliseconds : frames) {
        clock.advance(milliseconds);
        // Milliseconds over 1000, in single precision; the total is the
        // running float sum of those.
        const float frameTime = float(milliseconds) / 1000.0f;
        total += frameTime;
        COMPARE_EXACTLY(clock.frameTime(), frameTime);
        COMPARE_EXACTLY(clock.totalTime(), total);
    }
}

void FrameClockTest::tickMeasuresElapsedMilliseconds()
{
    FrameClock clock;
    QThread::msleep(30);
    // Started before the frame begins and read after it ends, this timer
    // sees at least as much time as the frame lasts.
    QElapsedTimer outside;
    outside.start();
    clock.tick();
    const float before = clock.totalTime();

    QThread::msleep(60);
    clock.tick();
    const qint64 elapsed = outside.elapsed();

    // The frame is the time since the previous tick, not since the clock
    // was made.
    const float frameTime = clock.frameTime();
    QVERIFY2(frameTime >= 0.060f && frameTime <= float(elapsed + 1) / 1000.0f,
             qPrintable(QStringLiteral("expected a frame of 0.060 to %1 s, saw %2 s")
                            .arg(double(elapsed + 1) / 1000.0)
                            .arg(double(frameTime))));
    // Millisecond resolution: the frame time is a whole number of milliseconds.
    const float milliseconds = frameTime * 1000.0f;
    QVERIFY2(std::abs(milliseconds - std::round(milliseconds)) < 1e-3f,
             qPrintable(QStringLiteral("expected whole milliseconds, saw %1 ms").arg(double(milliseconds))));
    COMPARE_EXACTLY(clock.totalTime(), before + frameTime);
}

void FrameClockTest::firstTickCoversTimeSinceConstruction()
{
    FrameClock clock;
    QThread::msleep(40);
    clock.tick();
    QVERIFY2(clock.frameTime() >= 0.040f,
             qPrintable(QStringLiteral("expected at least 0.040 s, saw %1 s").arg(double(clock.frameTime()))));
    COMPARE_EXACTLY(clock.totalTime(), clock.frameTime());
}

// Each tick's frame is the whole milliseconds since the tick before: none is
// negative, and together they come to no more than the time that passed
// around them, and to no less than the time slept between them. A clock that
// counted from its start, or never restarted, would sum to far more.
void FrameClockTest::ticksAddUpToTheTimeThatPassed()
{
    constexpr int ticks = 2000;
    constexpr int sleeps = 10;
    constexpr int sleepMs = 2;
    QElapsedTimer outside;
    outside.start();
    FrameClock clock;
    float total = 0.0f;
    for (int i = 0; i < ticks; ++i) {
        if (i % (ticks / sleeps) == 0)
            QThread::msleep(sleepMs);
        clock.tick();
        QVERIFY2(clock.frameTime() >= 0.0f,
                 qPrintable(QStringLiteral("tick %1: frame time %2 s").arg(i).arg(double(clock.frameTime()))));
        total += clock.frameTime();
        COMPARE_EXACTLY(clock.totalTime(), total);
    }
    const qint64 elapsed = outside.elapsed();
    QVERIFY2(double(total) * 1000.0 <= double(elapsed) + 0.5 && total >= float(sleeps * sleepMs) / 1000.0f,
             qPrintable(QStringLiteral("the ticks add up to %1 ms, expected %2 to %3 ms")
                            .arg(double(total) * 1000.0)
                            .arg(sleeps * sleepMs)
                            .arg(elapsed)));
}

void FrameClockTest::restartChangesNeitherFrameTimeNorTotal()
{
    FrameClock clock;
    clock.advance(16);
    clock.advance(20);
    QThread::msleep(30);
    clock.restart();
    COMPARE_EXACTLY(clock.frameTime(), 0.020f);
    COMPARE_EXACTLY(clock.totalTime(), 0.016f + 0.020f);
}

// A pause: the frame after it covers only the time since the clock was
// restarted, not the time it stood still.
void FrameClockTest::tickAfterRestartLeavesThePausedTimeOut()
{
    FrameClock clock;
    clock.tick();
    const float before = clock.totalTime();
    constexpr int pausedMs = 300;
    QThread::msleep(pausedMs);
    clock.restart();
    QElapsedTimer sinceRestart;
    sinceRestart.start();
    QThread::msleep(20);
    clock.tick();
    const qint64 elapsed = sinceRestart.elapsed();

    const float frameTime = clock.frameTime();
    QVERIFY2(frameTime >= 0.020f && frameTime <= float(elapsed + 1) / 1000.0f,
             qPrintable(QStringLiteral("expected a frame of 0.020 to %1 s after a pause of %2 s, saw %3 s")
                            .arg(double(elapsed + 1) / 1000.0)
                            .arg(pausedMs / 1000.0)
                            .arg(double(frameTime))));
    COMPARE_EXACTLY(clock.totalTime(), before + frameTime);
}

QTEST_GUILESS_MAIN(FrameClockTest)
#include "FrameClockTest.moc"
