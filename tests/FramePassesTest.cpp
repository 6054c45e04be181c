#include "scene/Input.h"
#include "support/Compare.h"
#include "support/KeepingDriver.h"
#include "support/YardDriver.h"
#include "world/FramePasses.h"
#include "world/Scene.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtTest>

#include <random>
#include <vector>

namespace {

using Values = std::vector<Input>;

// The car's whole way, and a while after, as the values the yard read.
Values routeValues()
{
    Scene scene;
    KeepingDriver driver(scene);
    driver.frame(YardDriver::routeFrameMs);
    driver.driveToTheCar();
    driver.carryToTheCompactor();
    for (int i = 0; i < 300; ++i)
        driver.frame(YardDriver::routeFrameMs);
    return driver.values();
}

// A player's values at random, from a seed: every control held, let go or
// half pushed in spells of a few frames, the mouse dragging and turning its
// wheel, Home now and then, frames from 0 to 120 ms and a stall of a second
// or two among them.
Values randomValues(unsigned seed, int frames)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> spell(1, 40);
    std::uniform_int_distribution<int> frameMs(0, 120);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_real_distribution<float> share(-0.05f, 0.05f);
    Values values;
    Input held;
    int nextChange = 0;
    for (int i = 0; i < frames; ++i) {
        if (i == nextChange) {
            nextChange += spell(random);
            for (std::size_t c = 0; c < controlCount; ++c) {
                const int roll = percent(random);
                held.controls.set(Control(c), roll < 70 ? 0.0f : roll < 90 ? 1.0f
                                                                           : float(roll - 90) / 10.0f);
            }
        }
        Input input = held;
        input.frameMs = percent(random) == 0 ? 1000 + 10 * percent(random) : frameMs(random);
        if (percent(random) < 10)
            input.camera.drag(share(random), share(random));
        if (percent(random) < 5)
            input.camera.pan(share(random), share(random));
        if (percent(random) < 5)
            input.camera.wheel(share(random) * 40.0f);
        if (percent(random) == 0)
            input.camera.home();
        values.push_back(input);
    }
    return values;
}

void collect(const AbstractObject &node, std::vector<QMatrix4x4> &matrices)
{
    matrices.push_back(node.worldMatrix());
    for (const AbstractObject *child : node.children())
        collect(*child, matrices);
}

} // namespace

Q_DECLARE_METATYPE(Values)

// A frame of the yard reads one plain value and nothing else: the same
// values, kept and played again into fresh yards, take them through the same
// states to the bit.
class FramePassesTest : public QObject
{
    Q_OBJECT

private slots:
    void keptValuesPlayTheSameYardAgain_data();
    void keptValuesPlayTheSameYardAgain();
    void aYardLivesItsWholeRouteWithoutGL();
};

void FramePassesTest::keptValuesPlayTheSameYardAgain_data()
{
    QTest::addColumn<Values>("values");
    QTest::newRow("the car's route") << routeValues();
    QTest::newRow("a player at random, seed 1") << randomValues(1, 3000);
    QTest::newRow("a player at random, seed 2") << randomValues(2, 3000);
    QTest::newRow("a player at random, seed 3") << randomValues(3, 3000);
}

void FramePassesTest::keptValuesPlayTheSameYardAgain()
{
    QFETCH(Values, values);
    // The values go through a copy, as a record's would.
    const Values kept = values;
    Scene first;
    Scene second;
    first.setGuideShown(true);
    second.setGuideShown(true);
    FramePasses firstPasses;
    FramePasses secondPasses;
    std::vector<QMatrix4x4> a;
    std::vector<QMatrix4x4> b;
    bool movedAtAll = false;
    for (std::size_t frame = 0; frame < values.size(); ++frame) {
        firstPasses.run(first, values[frame]);
        secondPasses.run(second, kept[frame]);
        a.clear();
        b.clear();
        collect(first, a);
        collect(second, b);
        QCOMPARE(a.size(), b.size());
        for (std::size_t node = 0; node < a.size(); ++node) {
            QVERIFY2(sameBits(a[node], b[node]),
                     qPrintable(QStringLiteral("frame %1, node %2 in pre-order: %3 against %4")
                                    .arg(frame)
                                    .arg(node)
                                    .arg(describe(a[node]), describe(b[node]))));
        }
        QCOMPARE(int(first.transferState()), int(second.transferState()));
        QCOMPARE(first.activeCameraIndex(), second.activeCameraIndex());
        movedAtAll = movedAtAll || first.events().driving > 0.0f || first.events().slewing != 0.0f;
    }
    QVERIFY(movedAtAll);
    if (QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("the car's route"))
        QCOMPARE(first.transferState(), Scene::InCompactor);
}

// Built, stepped along the car's whole way and thrown away in a test that
// has no GUI at all: no display, no window, no GL context could exist.
void FramePassesTest::aYardLivesItsWholeRouteWithoutGL()
{
    QVERIFY(!qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
    auto scene = std::make_unique<Scene>();
    SceneDriver driver(*scene);
    driver.frame(YardDriver::routeFrameMs);
    driver.driveToTheCar();
    QCOMPARE(scene->transferState(), Scene::OnHook);
    driver.carryToTheCompactor();
    QCOMPARE(scene->transferState(), Scene::InCompactor);
    for (int i = 0; i < 300; ++i)
        driver.frame(YardDriver::routeFrameMs);
    QCOMPARE(scene->report().car, YardReport::CarCrushed);
    scene.reset();
}

QTEST_GUILESS_MAIN(FramePassesTest)
#include "FramePassesTest.moc"
