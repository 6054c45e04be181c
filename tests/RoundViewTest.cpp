#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/RunController.h"
#include "support/ViewDriver.h"
#include "world/RoundClock.h"
#include "world/Scene.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// The view's driver that also adds up the frames the round should count:
// every frame of the route until the one in which the car goes into the
// compactor, the first one included (it holds W, which moves the crane).
class CountingDriver : public ViewDriver
{
public:
    CountingDriver(GLWidget &view, const RunController &run)
        : ViewDriver(view)
        , m_run(run)
    {
    }

    void frame(int milliseconds) override
    {
        const bool finished = m_run.round().state() == RoundClock::Finished;
        ViewDriver::frame(milliseconds);
        if (!finished)
            m_counted += milliseconds;
    }

    // In seconds.
    double counted() const { return m_counted / 1000.0; }

private:
    const RunController &m_run;
    int m_counted = 0;
};

QString tenths(double seconds)
{
    return QLocale().toString(std::round(seconds * 10.0) / 10.0, 'f', 1);
}

} // namespace

// Each yard is a round against the clock, in the running view with its own
// frames and real key events: the time from the first crane motion to the
// crush, the count of cars and the best time across Ctrl+N, with a pause
// and a long frame on the way.
class RoundViewTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void roundsAreTimedAcrossNewYards();
    void aStillYardShowsTheClockTick();

private:
    std::unique_ptr<MainWindow> m_window;
};

void RoundViewTest::init()
{
    m_window = std::make_unique<MainWindow>();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_VERIFY(m_window->view()->scene());
}

void RoundViewTest::cleanup()
{
    m_window.reset();
}

void RoundViewTest::roundsAreTimedAcrossNewYards()
{
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    QSignalSpy beaten(run, &RunController::bestTimeBeaten);

    // Nothing moves: the round waits, and the status says nothing of it.
    for (int i = 0; i < 5; ++i)
        run->runFrame(16);
    QCOMPARE(run->round().state(), RoundClock::Waiting);
    QCOMPARE(run->round().time(), 0.0);
    for (const QString &line : view->help().statusLines())
        QVERIFY2(!line.startsWith(QLatin1String("Time")) && !line.startsWith(QLatin1String("Best")), qPrintable(line));

    CountingDriver first(*view, *run);
    first.driveToTheCar();
    QCOMPARE(run->round().state(), RoundClock::Running);
    first.carryToTheCompactor();
    QCOMPARE(run->round().state(), RoundClock::Finished);
    const double firstTime = first.counted();
    QVERIFY2(std::abs(run->round().time() - firstTime) < 1e-3,
             qPrintable(QStringLiteral("the round took %1 s, its frames %2 s").arg(run->round().time()).arg(firstTime)));
    QCOMPARE(run->round().carsCrushed(), 1);
    QCOMPARE(beaten.count(), 1);
    QVERIFY(std::abs(beaten.at(0).at(1).toDouble() - firstTime) < 1e-3);
    const QStringList finished = view->help().statusLines();
    QVERIFY2(finished.contains(QStringLiteral("Time: %1 s. Ctrl+N: next yard").arg(tenths(firstTime))),
             qPrintable(finished.join(QLatin1String(" | "))));
    QVERIFY2(finished.contains(QStringLiteral("Best: %1 s, cars crushed: 1").arg(tenths(firstTime))),
             qPrintable(finished.join(QLatin1String(" | "))));

    // Ctrl+N after a cleared yard: a new round of two cars, waiting; the
    // count stays, and the one car's best.
    QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(run->yardSize(), 2);
    QCOMPARE(view->scene()->carCount(), 2);
    QCOMPARE(run->round().state(), RoundClock::Waiting);
    QCOMPARE(run->round().time(), 0.0);
    QCOMPARE(run->round().carsCrushed(), 1);
    QVERIFY(!run->round().best());
    QVERIFY(run->round().best(1) && std::abs(*run->round().best(1) - firstTime) < 1e-3);

    // Both cars, with a pause and a long frame on the way: the paused time
    // counts nothing, the long frame as long as the yard advanced in it, and
    // the clock runs until the second car is in the compactor.
    CountingDriver second(*view, *run);
    second.driveToTheCar();
    QTest::keyClick(view, Qt::Key_P);
    QVERIFY(run->isPaused());
    const double before = run->round().time();
    for (int i = 0; i < 3; ++i)
        run->runFrame(1000);
    QCOMPARE(run->round().time(), before);
    QTest::keyClick(view, Qt::Key_P);
    second.frame(4000);
    QVERIFY2(std::abs(run->round().time() - before - 4.0) < 1e-3,
             qPrintable(QStringLiteral("a long frame of 4 s added %1 s").arg(run->round().time() - before)));
    const QStringList running = view->help().statusLines();
    QVERIFY2(running.contains(QStringLiteral("Time: %1 s").arg(QLocale().toString(int(run->round().time())))),
             qPrintable(running.join(QLatin1String(" | "))));
    second.carryToTheCompactor();
    QCOMPARE(run->round().state(), RoundClock::Running);
    QCOMPARE(run->round().carsCrushed(), 2);
    QVERIFY2(view->help().statusLines().contains(QStringLiteral("Cars crushed: 1 of 2")),
             qPrintable(view->help().statusLines().join(QLatin1String(" | "))));
    // The second car comes while the compactor still crushes the first: it
    // waits on the hook, and the status says why.
    second.fetchTheSecondCar();
    const QString busy = QStringLiteral("The compactor is busy: wait with the car");
    QVERIFY2(view->help().statusLines().contains(busy), qPrintable(view->help().statusLines().join(QLatin1String(" | "))));
    for (int i = 0; i < 1000 && run->round().state() != RoundClock::Finished; ++i)
        second.frame(YardDriver::routeFrameMs);
    QCOMPARE(run->round().state(), RoundClock::Finished);
    QVERIFY2(!view->help().statusLines().contains(busy), qPrintable(view->help().statusLines().join(QLatin1String(" | "))));
    QVERIFY2(view->help().statusLines().contains(QStringLiteral("Cars crushed: 2 of 2")),
             qPrintable(view->help().statusLines().join(QLatin1String(" | "))));
    QVERIFY2(std::abs(run->round().time() - second.counted()) < 1e-3,
             qPrintable(QStringLiteral("the round took %1 s, its frames %2 s").arg(run->round().time()).arg(second.counted())));
    QCOMPARE(run->round().carsCrushed(), 3);
    // The first best of two cars; the one car's best stays.
    QCOMPARE(beaten.count(), 2);
    QCOMPARE(beaten.at(1).at(0).toInt(), 2);
    QVERIFY(std::abs(beaten.at(1).at(1).toDouble() - second.counted()) < 1e-3);
    QVERIFY(std::abs(*run->round().best(1) - firstTime) < 1e-3);

    // Not cleared, Ctrl+N brings the same yard again.
    QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(run->yardSize(), 3);
    CountingDriver third(*view, *run);
    third.driveToTheCar();
    QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(run->yardSize(), 3);
    QCOMPARE(view->scene()->carCount(), 3);
}

// The crane stands still while the round runs: the refined picture stays,
// and only when the whole second turns is it shown again with the new time.
void RoundViewTest::aStillYardShowsTheClockTick()
{
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    QVERIFY(view->renderer().refines());
    QTest::keyPress(view, Qt::Key_W);
    run->runFrame(16);
    QTest::keyRelease(view, Qt::Key_W);
    QCOMPARE(run->round().state(), RoundClock::Running);
    for (int i = 0; i < 100 && !view->isRefined(); ++i)
        run->runFrame(16);
    QVERIFY2(view->isRefined(), "the still yard was not refined within 100 frames");

    const int drawn = view->framesDrawn();
    const int steps = view->stillStepsDrawn();
    const int second = int(run->round().time());
    while (run->round().time() + 0.02 < second + 1)
        run->runFrame(16);
    QCOMPARE(view->stillStepsDrawn(), steps);
    while (int(run->round().time()) == second)
        run->runFrame(16);
    QCOMPARE(view->stillStepsDrawn(), steps + 1);
    QCOMPARE(view->framesDrawn(), drawn + 1);
    QVERIFY2(view->isRefined(), "the clock's tick threw the refined picture away");
    const QStringList lines = view->help().statusLines();
    QVERIFY2(lines.contains(QStringLiteral("Time: %1 s").arg(QLocale().toString(second + 1))),
             qPrintable(lines.join(QLatin1String(" | "))));
}

QTEST_MAIN(RoundViewTest)
#include "RoundViewTest.moc"
