#include "app/FrameRateLog.h"

#include <QtTest>

#include <cstdint>

Q_DECLARE_METATYPE(QList<double>)

namespace {

constexpr double nsPerMs = 1.0e6;

} // namespace

// The log's lines, from the times frames were shown: one for every second
// or more with frames, counted from its first frame to the first after it.
class FrameRateLogTest : public QObject
{
    Q_OBJECT

private slots:
    void linesCountTheFramesOfEachSecond_data();
    void linesCountTheFramesOfEachSecond();
    void sixtyFramesASecondReadSixty();
};

void FrameRateLogTest::linesCountTheFramesOfEachSecond_data()
{
    QTest::addColumn<QList<double>>("shownMs");
    QTest::addColumn<double>("refreshRate");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("less than a second: nothing yet") << QList<double>{0.0, 400.0, 999.0} << 60.0 << QStringList();
    QTest::newRow("a second of three frames")
        << QList<double>{0.0, 400.0, 800.0, 1000.0} << 60.0
        << QStringList{QStringLiteral("frame rate: 3 frames in 1000 ms, refresh rate 60 Hz")};
    // The frame that ends one second is the first of the next.
    QTest::newRow("two seconds")
        << QList<double>{0.0, 500.0, 1000.0, 1500.0, 1700.0, 2100.0} << 144.0
        << QStringList{QStringLiteral("frame rate: 2 frames in 1000 ms, refresh rate 144 Hz"),
                       QStringLiteral("frame rate: 3 frames in 1100 ms, refresh rate 144 Hz")};
    // A still yard between two moves shows nothing: its second stretches
    // to the next frame shown.
    QTest::newRow("a pause") << QList<double>{100.0, 5100.0, 5200.0} << 60.0
                             << QStringList{QStringLiteral("frame rate: 1 frames in 5000 ms, refresh rate 60 Hz")};
    QTest::newRow("no rate told") << QList<double>{0.0, 1250.0} << 0.0
                                  << QStringList{QStringLiteral("frame rate: 1 frames in 1250 ms, refresh rate 0 Hz")};
}

void FrameRateLogTest::linesCountTheFramesOfEachSecond()
{
    QFETCH(QList<double>, shownMs);
    QFETCH(double, refreshRate);
    QFETCH(QStringList, expected);

    FrameRateLog log;
    QStringList lines;
    for (const double ms : shownMs) {
        const QString line = log.frameShown(std::int64_t(ms * nsPerMs), refreshRate);
        if (!line.isEmpty())
            lines << line;
    }
    QCOMPARE(lines, expected);
}

// Frames every 1/60 s from a clock far from zero: each second's line reads
// 60 frames.
void FrameRateLogTest::sixtyFramesASecondReadSixty()
{
    FrameRateLog log;
    const std::int64_t start = 7'000'000'000'000;
    QStringList lines;
    for (int frame = 0; frame <= 180; ++frame) {
        const QString line = log.frameShown(start + std::int64_t(frame * 1000.0 / 60.0 * nsPerMs), 60.0);
        if (!line.isEmpty())
            lines << line;
    }
    const QString second = QStringLiteral("frame rate: 60 frames in 1000 ms, refresh rate 60 Hz");
    QCOMPARE(lines, (QStringList{second, second, second}));
}

QTEST_APPLESS_MAIN(FrameRateLogTest)
#include "FrameRateLogTest.moc"
