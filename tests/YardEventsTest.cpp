#include "support/YardDriver.h"
#include "world/Scene.h"

#include <QtTest>

#include <memory>

namespace {

constexpr int frameMs = YardDriver::routeFrameMs;

// What one frame of the yard left behind.
struct Seen
{
    QList<YardEvents::Event> events;
    YardEvents motion;
    Scene::TransferState transfer;
    YardReport::CarState car;
};

// Runs the program's frame on a yard and keeps what every frame saw.
class ListeningDriver : public SceneDriver
{
public:
    using SceneDriver::SceneDriver;

    void frame(int milliseconds) override
    {
        SceneDriver::frame(milliseconds);
        const YardEvents &events = scene().events();
        QList<YardEvents::Event> seen;
        for (const YardEvents::Happening &happening : events)
            seen << happening.event;
        frames.append({seen, events, scene().transferState(), scene().report().car});
    }

    QList<Seen> frames;
};

// The first frame that saw the event, or -1.
int frameOf(const QList<Seen> &frames, YardEvents::Event event)
{
    for (int i = 0; i < frames.size(); ++i) {
        if (frames.at(i).events.contains(event))
            return i;
    }
    return -1;
}

QString describe(const QList<YardEvents::Event> &events)
{
    static const char *const names[] = {"NewYard", "PickedUp", "SetDown", "CrushStarted",
                                        "CrushEnded", "BlockPiled", "YardCleared"};
    QStringList words;
    for (const YardEvents::Event event : events)
        words << QLatin1String(names[event]);
    return QLatin1Char('{') + words.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// The rates of the crane's motions in a frame, in the order of YardEvents.
QList<float> ratesOf(const YardEvents &events)
{
    return {events.driving, events.steering, events.slewing, events.boom, events.jib};
}

} // namespace

// Besides the report, the yard tells what each frame saw happen and which
// motions were under way.
class YardEventsTest : public QObject
{
    Q_OBJECT

private slots:
    void theRouteSeesEachEventOnceInOrder();
    void aNewYardStartsAgain();
    void motionsCarryTheirRates_data();
    void motionsCarryTheirRates();
};

// The car's whole way, then frames until the compactor rests and a while
// after: every event comes exactly once, in the frame where the yard's
// state changes, and no frame sees any other.
void YardEventsTest::theRouteSeesEachEventOnceInOrder()
{
    Scene scene;
    ListeningDriver driver(scene);
    driver.driveToTheCar();
    driver.carryToTheCompactor();
    // The compactor's cycle takes about 5.4 s, 270 frames, and pushing the
    // block onto the pile 2 s more.
    for (int i = 0; i < 1000 && !scene.isPiled(0); ++i)
        driver.frame(frameMs);
    QCOMPARE(scene.report().car, YardReport::CarCrushed);
    QVERIFY(scene.isPiled(0));
    for (int i = 0; i < 50; ++i)
        driver.frame(frameMs);

    const QList<Seen> &frames = driver.frames;
    QList<YardEvents::Event> all;
    for (const Seen &seen : frames)
        all += seen.events;
    const QList<YardEvents::Event> expected = {YardEvents::NewYard, YardEvents::PickedUp,
                                               YardEvents::SetDown, YardEvents::CrushStarted,
                                               YardEvents::YardCleared, YardEvents::CrushEnded,
                                               YardEvents::BlockPiled};
    QVERIFY2(all == expected, qPrintable(QStringLiteral("saw %1").arg(describe(all))));

    QCOMPARE(frameOf(frames, YardEvents::NewYard), 0);
    // Picked up in the frame that hung the car on the hook.
    const int pickUp = frameOf(frames, YardEvents::PickedUp);
    QVERIFY(pickUp > 0);
    QCOMPARE(frames.at(pickUp - 1).transfer, Scene::OnGround);
    QCOMPARE(frames.at(pickUp).transfer, Scene::OnHook);
    // Set down and the crush started in the frame that put the car into
    // the compactor, in that order.
    const int setDown = frameOf(frames, YardEvents::SetDown);
    QVERIFY(setDown > pickUp);
    QCOMPARE(frames.at(setDown - 1).transfer, Scene::OnHook);
    QCOMPARE(frames.at(setDown).transfer, Scene::InCompactor);
    // The yard's only car: the yard is cleared with it.
    QVERIFY2(frames.at(setDown).events
                 == QList<YardEvents::Event>({YardEvents::SetDown, YardEvents::CrushStarted, YardEvents::YardCleared}),
             qPrintable(describe(frames.at(setDown).events)));
    // The crush ended in the frame that left the car crushed.
    const int crushEnded = frameOf(frames, YardEvents::CrushEnded);
    QVERIFY(crushEnded > setDown);
    QCOMPARE(frames.at(crushEnded - 1).car, YardReport::CarInCompactor);
    QCOMPARE(frames.at(crushEnded).car, YardReport::CarCrushed);

    // The block lies on the pile two seconds after the crush ended: 100
    // frames of 20 ms, or one more where their sum rounds below 2.
    const int piled = frameOf(frames, YardEvents::BlockPiled);
    QVERIFY2(piled - crushEnded == 100 || piled - crushEnded == 101,
             qPrintable(QStringLiteral("piled %1 frames after the crush ended").arg(piled - crushEnded)));

    // The plates are under way from the crush's start to the frame before
    // it ends.
    for (int i = 0; i < frames.size(); ++i) {
        const bool compacting = i >= setDown && i < crushEnded;
        QVERIFY2(frames.at(i).motion.compacting == compacting,
                 qPrintable(QStringLiteral("frame %1 of %2: compacting %3, crush from frame %4 to %5")
                                .arg(i)
                                .arg(frames.size())
                                .arg(frames.at(i).motion.compacting)
                                .arg(setDown)
                                .arg(crushEnded)));
    }
}

// Each yard has a first frame of its own; the second one is quiet.
void YardEventsTest::aNewYardStartsAgain()
{
    for (int yard = 0; yard < 2; ++yard) {
        Scene scene;
        QCOMPARE(scene.events().count(), std::size_t(0));
        ListeningDriver driver(scene);
        driver.frame(frameMs);
        driver.frame(frameMs);
        QVERIFY2(driver.frames.at(0).events == QList<YardEvents::Event>({YardEvents::NewYard}),
                 qPrintable(describe(driver.frames.at(0).events)));
        QVERIFY2(driver.frames.at(1).events.isEmpty(), qPrintable(describe(driver.frames.at(1).events)));
    }
}

// A key held for some 20 ms frames; the last frame's motions. Rates as the
// crane's figures give them: 50 degrees a second for the arm, the turntable
// and the steering, 2.5 units a second driving; signed as the crane's state,
// left and forward (down) positive.
void YardEventsTest::motionsCarryTheirRates_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("frames");
    // driving, steering, slewing, boom, jib
    QTest::addColumn<QList<float>>("rates");

    QTest::newRow("nothing held") << 0 << 1 << QList<float>{0, 0, 0, 0, 0};
    QTest::newRow("W drives") << int(Qt::Key_W) << 1 << QList<float>{2.5f, 0, 0, 0, 0};
    QTest::newRow("A steers left") << int(Qt::Key_A) << 1 << QList<float>{0, 50, 0, 0, 0};
    QTest::newRow("D steers right") << int(Qt::Key_D) << 1 << QList<float>{0, -50, 0, 0, 0};
    // 30 frames of 1 degree reach the limit, where the wheels stop.
    QTest::newRow("A held at the limit") << int(Qt::Key_A) << 31 << QList<float>{0, 0, 0, 0, 0};
    QTest::newRow("Q slews left") << int(Qt::Key_Q) << 1 << QList<float>{0, 0, 50, 0, 0};
    QTest::newRow("E slews right") << int(Qt::Key_E) << 1 << QList<float>{0, 0, -50, 0, 0};
    QTest::newRow("R turns the boom back") << int(Qt::Key_R) << 1 << QList<float>{0, 0, 0, -50, 0};
    QTest::newRow("F turns the boom forward") << int(Qt::Key_F) << 1 << QList<float>{0, 0, 0, 50, 0};
    QTest::newRow("T lifts the jib") << int(Qt::Key_T) << 1 << QList<float>{0, 0, 0, 0, -50};
    QTest::newRow("G lowers the jib") << int(Qt::Key_G) << 1 << QList<float>{0, 0, 0, 0, 50};
}

void YardEventsTest::motionsCarryTheirRates()
{
    QFETCH(int, key);
    QFETCH(int, frames);
    QFETCH(QList<float>, rates);

    Scene scene;
    ListeningDriver driver(scene);
    driver.hold({key}, frames);
    QCOMPARE(ratesOf(driver.frames.last().motion), rates);
    QVERIFY(!driver.frames.last().motion.compacting);
    // Let go, nothing is under way in the next frame.
    driver.frame(frameMs);
    QCOMPARE(ratesOf(driver.frames.last().motion), QList<float>({0, 0, 0, 0, 0}));
}

QTEST_GUILESS_MAIN(YardEventsTest)
#include "YardEventsTest.moc"
