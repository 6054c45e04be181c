#include "world/RoundClock.h"
#include "world/YardEvents.h"

#include <QTest>

#include <cmath>

namespace {

// Plays a script of frames on a round clock. Each token is one frame: "."
// a frame of 20 ms in which nothing moves, "m" one in which the crane
// moves, "k" the frame in which a car goes into the compactor (the hook
// moving it there) with others still to come, "c" the frame in which the
// yard's last car does, "e" the compactor's last frame; a number after the
// letter is the frame's length in ms instead of 20 ("m5000" a long frame).
// "n" starts a new round of one car, "n3" of three cars; "p" is a paused
// stretch, in which no frame runs.
void play(RoundClock &round, const QString &script)
{
    for (const QString &token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QChar kind = token.at(0);
        if (kind == QLatin1Char('n')) {
            round.newRound(token.size() > 1 ? token.mid(1).toInt() : 1);
            continue;
        }
        if (kind == QLatin1Char('p'))
            continue;
        const int milliseconds = token.size() > 1 ? token.mid(1).toInt() : 20;
        YardEvents events;
        if (kind == QLatin1Char('m') || kind == QLatin1Char('c') || kind == QLatin1Char('k'))
            events.boom = 50.0f;
        if (kind == QLatin1Char('c') || kind == QLatin1Char('k'))
            events.add(YardEvents::CrushStarted, 0);
        if (kind == QLatin1Char('c'))
            events.add(YardEvents::YardCleared);
        if (kind == QLatin1Char('e'))
            events.add(YardEvents::CrushEnded);
        round.frameRan(events, float(milliseconds) / 1000.0f);
    }
}

QString stateName(RoundClock::State state)
{
    switch (state) {
    case RoundClock::Waiting:
        return QStringLiteral("waiting");
    case RoundClock::Running:
        return QStringLiteral("running");
    case RoundClock::Finished:
        break;
    }
    return QStringLiteral("finished");
}

} // namespace

// A round's clock reads the yard's frames: from the first motion to the
// crush, the yard's time only, and over the run the count and the best.
class RoundClockTest : public QObject
{
    Q_OBJECT

private slots:
    void roundCountsTheYardsTimeFromFirstMotionToCrush_data();
    void roundCountsTheYardsTimeFromFirstMotionToCrush();
    void everyMotionStartsTheRound_data();
    void everyMotionStartsTheRound();
    void theNextYardGrowsUpToSixCars_data();
    void theNextYardGrowsUpToSixCars();
};

void RoundClockTest::roundCountsTheYardsTimeFromFirstMotionToCrush_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("state");
    QTest::addColumn<double>("time");
    QTest::addColumn<int>("crushed");
    // -1 for no best time.
    QTest::addColumn<double>("best");

    QTest::newRow("a yard where nothing moves") << ". . . ."
                                                << "waiting" << 0.0 << 0 << -1.0;
    QTest::newRow("from the first motion") << ". . m m ."
                                           << "running" << 0.06 << 0 << -1.0;
    QTest::newRow("to the crush") << ". m m . c"
                                  << "finished" << 0.08 << 1 << 0.08;
    QTest::newRow("nothing after the crush") << "m c . m e m40"
                                             << "finished" << 0.04 << 1 << 0.04;
    QTest::newRow("a pause adds nothing") << "m p p p m c"
                                          << "finished" << 0.06 << 1 << 0.06;
    // A stall or a minimized window: the frame counts as long as the yard
    // advanced in it.
    QTest::newRow("a long frame") << "m .5000 m c"
                                  << "finished" << 5.06 << 1 << 5.06;
    QTest::newRow("a long first motion") << ". m3000 c"
                                         << "finished" << 3.02 << 1 << 3.02;
    QTest::newRow("a new yard starts waiting") << "m m c n . ."
                                               << "waiting" << 0.0 << 1 << 0.06;
    QTest::newRow("a new yard midway keeps no time") << "m m n m c"
                                                     << "finished" << 0.04 << 1 << 0.04;
    QTest::newRow("a faster round is the best") << "m m m c n m c"
                                                << "finished" << 0.04 << 2 << 0.04;
    QTest::newRow("a slower round leaves the best") << "m c n m m m c"
                                                    << "finished" << 0.08 << 2 << 0.04;
    QTest::newRow("three cars") << "m c n m c n m m c n"
                                << "waiting" << 0.0 << 3 << 0.04;
    QTest::newRow("a round left before the crush counts no car") << "m m m n m m"
                                                                 << "running" << 0.04 << 0 << -1.0;
    // A yard of several cars: the clock runs on until its last car is in
    // the compactor, and every car counts as it goes in.
    QTest::newRow("three cars to clear") << "n3 m k m k m"
                                         << "running" << 0.1 << 2 << -1.0;
    QTest::newRow("three cars cleared") << "n3 m k m k m c ."
                                        << "finished" << 0.12 << 3 << 0.12;
    // Each size keeps its own best: a slower round of one car beats no
    // time of three, and a yard of three is not beaten by one of one.
    QTest::newRow("each size its own best") << "n3 m k k c n1 m m m m m m m c"
                                            << "finished" << 0.16 << 4 << 0.16;
    QTest::newRow("back to the larger size") << "n3 m k k c n1 m m m m m m m c n3"
                                             << "waiting" << 0.0 << 4 << 0.08;
}

void RoundClockTest::roundCountsTheYardsTimeFromFirstMotionToCrush()
{
    QFETCH(QString, script);
    QFETCH(QString, state);
    QFETCH(double, time);
    QFETCH(int, crushed);
    QFETCH(double, best);
    RoundClock round;
    play(round, script);
    QCOMPARE(stateName(round.state()), state);
    QVERIFY2(std::abs(round.time() - time) < 1e-5,
             qPrintable(QStringLiteral("the round's time is %1 s, expected %2 s").arg(round.time()).arg(time)));
    QCOMPARE(round.carsCrushed(), crushed);
    QCOMPARE(round.best().has_value(), best >= 0.0);
    if (best >= 0.0) {
        QVERIFY2(std::abs(*round.best() - best) < 1e-5,
                 qPrintable(QStringLiteral("the best time is %1 s, expected %2 s").arg(*round.best()).arg(best)));
    }
}

void RoundClockTest::everyMotionStartsTheRound_data()
{
    QTest::addColumn<int>("motion");
    QTest::newRow("driving") << 0;
    QTest::newRow("steering") << 1;
    QTest::newRow("slewing") << 2;
    QTest::newRow("boom") << 3;
    QTest::newRow("jib") << 4;
}

// Whatever the crane does first, with keys or a stick, starts the clock;
// a best time kept from an earlier run is the one to beat.
void RoundClockTest::everyMotionStartsTheRound()
{
    QFETCH(int, motion);
    RoundClock round;
    round.setBest(10.0);
    YardEvents events;
    float *rates[] = {&events.driving, &events.steering, &events.slewing, &events.boom, &events.jib};
    *rates[motion] = -0.5f;
    round.frameRan(YardEvents(), 0.5f);
    QCOMPARE(round.state(), RoundClock::Waiting);
    round.frameRan(events, 0.25f);
    QCOMPARE(round.state(), RoundClock::Running);
    QCOMPARE(round.time(), 0.25);
    YardEvents crush;
    crush.add(YardEvents::CrushStarted, 0);
    crush.add(YardEvents::YardCleared);
    round.frameRan(crush, 0.25f);
    QCOMPARE(round.time(), 0.5);
    QVERIFY(round.isNewBest());
    QCOMPARE(*round.best(), 0.5);
}

void RoundClockTest::theNextYardGrowsUpToSixCars_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("next");
    QTest::newRow("one car, waiting") << "n1" << 1;
    QTest::newRow("one car, running") << "n1 m m" << 1;
    QTest::newRow("one car, cleared") << "n1 m c" << 2;
    QTest::newRow("two cars, one crushed") << "n2 m k" << 2;
    QTest::newRow("two cars, cleared") << "n2 m k m c" << 3;
    QTest::newRow("five cars, cleared") << "n5 m c" << 6;
    QTest::newRow("six cars, cleared") << "n6 m c" << 6;
    QTest::newRow("six cars, not cleared") << "n6 m k" << 6;
    QTest::newRow("seven cars, cleared") << "n7 m c" << 7;
    QTest::newRow("nine cars, cleared") << "n9 m c" << 9;
    QTest::newRow("a hundred cars, cleared") << "n100 m c" << 100;
    QTest::newRow("cleared, then a new yard of two waiting") << "n1 m c n2" << 2;
    QTest::newRow("cleared, then the compactor's end") << "n3 m c e" << 4;
}

// Ctrl+N after a cleared yard brings one more car, up to six, and yards of
// six after that; before the yard is cleared it brings the same yard again.
// A yard larger than six, as asked for on the command line, stays as large.
void RoundClockTest::theNextYardGrowsUpToSixCars()
{
    QFETCH(QString, script);
    QFETCH(int, next);
    RoundClock round;
    play(round, script);
    QCOMPARE(round.nextCars(), next);
}

QTEST_APPLESS_MAIN(RoundClockTest)
#include "RoundClockTest.moc"
