#include "support/YardDriver.h"
#include "world/CarLayout.h"
#include "world/Scene.h"

#include <QtTest>

#include <array>
#include <cmath>

namespace {

constexpr int frameMs = YardDriver::routeFrameMs;

// A rectangle on the ground, as its four corners in order around it.
using Footprint = std::array<QPointF, 4>;

Footprint box(double x, double z, double halfX, double halfZ)
{
    return {QPointF(x - halfX, z - halfZ), QPointF(x + halfX, z - halfZ), QPointF(x + halfX, z + halfZ),
            QPointF(x - halfX, z + halfZ)};
}

// A car's footprint where it stands: 2.4 wide, wheels included, and 4 long.
Footprint carAt(const QPointF &at)
{
    return box(at.x(), at.y(), 1.2, 2.0);
}

// The compactor as the yard places it: 2 wide and 13 long along its press,
// at (6, -5), turned 30 degrees so that its press runs along (-0.5, 0.866).
Footprint compactor()
{
    const QPointF centre(6.0, -5.0);
    const QPointF along(-0.5, std::sqrt(3.0) / 2.0);
    const QPointF across(along.y(), -along.x());
    return {centre - along * 6.5 - across, centre + along * 6.5 - across, centre + along * 6.5 + across,
            centre - along * 6.5 + across};
}

// The crane as it stands at the start, wheels included: from its cab's
// front to its rear frame's back.
Footprint craneAtStart()
{
    return box(0.0, -1.75, 1.6, 3.5);
}

// Whether two convex footprints come closer than the gap: by the separating
// axis of their edges.
bool closerThan(const Footprint &a, const Footprint &b, double gap)
{
    for (const Footprint *shape : {&a, &b}) {
        for (std::size_t i = 0; i < 4; ++i) {
            const QPointF edge = (*shape)[(i + 1) % 4] - (*shape)[i];
            const double length = std::hypot(edge.x(), edge.y());
            const QPointF normal(-edge.y() / length, edge.x() / length);
            double aLow = 1e9, aHigh = -1e9, bLow = 1e9, bHigh = -1e9;
            for (const QPointF &p : a) {
                const double d = QPointF::dotProduct(p, normal);
                aLow = std::min(aLow, d);
                aHigh = std::max(aHigh, d);
            }
            for (const QPointF &p : b) {
                const double d = QPointF::dotProduct(p, normal);
                bLow = std::min(bLow, d);
                bHigh = std::max(bHigh, d);
            }
            if (aLow - bHigh >= gap || bLow - aHigh >= gap)
                return false;
        }
    }
    return true;
}

// How far the hook reaches from the turntable, along the ground, at a car
// roof's height: the car's route reaches 7.07 with the boom at 58 and the
// jib at 66 degrees; nearer than 5 the jib comes down too steep.
constexpr double nearestReach = 5.0;
constexpr double furthestReach = 7.07;
// Room the crane needs around its turntable, clear of the parked cars.
constexpr double craneRoom = 1.3;

// Whether the crane can stand somewhere clear of every car, the compactor
// and the ground's edge with its turntable within the hook's reach of the
// roof: a ring of places around the roof, tried every few degrees.
bool roofReachable(const QPointF &roof, const QVector<CarLayout::Place> &places)
{
    for (const double reach : {nearestReach, (nearestReach + furthestReach) / 2.0, furthestReach}) {
        for (int degrees = 0; degrees < 360; degrees += 5) {
            const double angle = qDegreesToRadians(double(degrees));
            const QPointF turntable = roof + QPointF(std::cos(angle), std::sin(angle)) * reach;
            const Footprint crane = box(turntable.x(), turntable.y(), craneRoom, craneRoom);
            bool clear = std::abs(turntable.x()) < 95.0 && std::abs(turntable.y()) < 95.0
                         && !closerThan(crane, compactor(), 0.0);
            for (const CarLayout::Place &place : places)
                clear = clear && !closerThan(crane, carAt(place.at), 0.0);
            if (clear)
                return true;
        }
    }
    return false;
}

// Follows a yard's events frame by frame: each as "Event car" in order.
class ListeningDriver : public SceneDriver
{
public:
    using SceneDriver::SceneDriver;

    void frame(int milliseconds) override
    {
        SceneDriver::frame(milliseconds);
        static const char *const names[] = {"NewYard", "PickedUp", "SetDown", "CrushStarted",
                                            "CrushEnded", "BlockPiled", "YardCleared"};
        for (const YardEvents::Happening &happening : scene().events()) {
            QString seen = QLatin1String(names[happening.event]);
            if (happening.car != YardEvents::noCar)
                seen += QLatin1Char(' ') + QString::number(happening.car);
            events << seen;
        }
        if (scene().report().compactorBusy)
            ++framesOverABusyCompactor;
    }

    QStringList events;
    int framesOverABusyCompactor = 0;
};

// Checks after each frame that the status's distance and the hook guide aim
// at what the player has to reach next, worked out here from where the
// cars are: the compactor's middle while a car hangs on the hook, else the
// roof of the nearest car still on the ground, else nothing. Tells the
// first frame that aims elsewhere, and counts the frames in which the guide
// showed the hook on each target (the compactor as -1).
class AimCheckingDriver : public SceneDriver
{
public:
    using SceneDriver::SceneDriver;

    void frame(int milliseconds) override
    {
        SceneDriver::frame(milliseconds);
        ++m_frames;
        Scene &yard = scene();
        const QVector3D hook = yard.crane().hookPosition();
        int hooked = -1;
        int nearest = -1;
        float nearestDistance = 0.0f;
        for (int i = 0; i < yard.carCount(); ++i) {
            if (yard.transferState(i) == Scene::OnHook)
                hooked = i;
            const float distance = (hook - yard.car(i).position()).length();
            if (yard.transferState(i) == Scene::OnGround && (nearest < 0 || distance < nearestDistance)) {
                nearest = i;
                nearestDistance = distance;
            }
        }
        YardReport::Target target = YardReport::NoTarget;
        QVector3D at;
        double actsUnder = 0.0;
        if (hooked >= 0) {
            target = YardReport::Compactor;
            at = yard.compactor().position();
            actsUnder = Scene::dropDistance;
        } else if (nearest >= 0) {
            target = YardReport::Roof;
            at = yard.car(nearest).position();
            actsUnder = Scene::pickUpDistance;
        }
        const YardReport report = yard.report();
        const HookGuide::Aim &aim = yard.guide().lastAim();
        const bool over = target != YardReport::NoTarget
                          && QVector2D(hook.x() - at.x(), hook.z() - at.z()).length() < float(actsUnder);
        if (aim.look == HookGuide::OnTarget)
            ++onTarget[hooked >= 0 ? -1 : nearest];
        if (!mismatch.isEmpty())
            return;
        const QString where = QStringLiteral("frame %1, hook at (%2, %3, %4): ")
                                  .arg(m_frames)
                                  .arg(hook.x())
                                  .arg(hook.y())
                                  .arg(hook.z());
        if (report.target != target)
            mismatch = where + QStringLiteral("the status aims at target %1, expected %2").arg(report.target).arg(target);
        else if (target != YardReport::NoTarget && std::abs(report.hookDistance - double((hook - at).length())) > 1e-5)
            mismatch = where + QStringLiteral("the status tells %1 to the target, expected %2 (car %3)").arg(report.hookDistance).arg((hook - at).length()).arg(hooked >= 0 ? -1 : nearest);
        else if (report.actsUnder != actsUnder)
            mismatch = where + QStringLiteral("the status acts under %1, expected %2").arg(report.actsUnder).arg(actsUnder);
        else if (aim.look != HookGuide::BelowGround && (aim.look == HookGuide::OnTarget) != over)
            mismatch = where + QStringLiteral("the guide shows the hook %1 its target").arg(over ? "off" : "on");
    }

    // The first frame whose aim was wrong, or empty.
    QString mismatch;
    QMap<int, int> onTarget;

private:
    int m_frames = 0;
};

} // namespace

// A yard of many cars: where they stand, and each car's way from the ground
// onto the hook, into the compactor and onto the pile, one after another.
class YardOfCarsTest : public QObject
{
    Q_OBJECT

private slots:
    void placesKeepClearAndWithinReach_data();
    void placesKeepClearAndWithinReach();
    void aYardStandsWhereItsPlacesSay();
    void twoCarsGoOneAfterTheOtherOntoThePile();
    void carsWearTheColoursOfRealCars_data();
    void carsWearTheColoursOfRealCars();
    void theHookAimsAtTheNearestCarLeft_data();
    void theHookAimsAtTheNearestCarLeft();
};

void YardOfCarsTest::placesKeepClearAndWithinReach_data()
{
    QTest::addColumn<int>("cars");
    for (int cars = 1; cars <= CarLayout::maxCars; ++cars)
        QTest::newRow(qPrintable(QStringLiteral("%1 cars").arg(cars))) << cars;
}

void YardOfCarsTest::placesKeepClearAndWithinReach()
{
    QFETCH(int, cars);
    const QVector<CarLayout::Place> places = CarLayout::places(cars);
    QCOMPARE(places.size(), cars);
    // The same places every time, and a smaller yard is a larger one's
    // first places.
    const QVector<CarLayout::Place> again = CarLayout::places(cars);
    const QVector<CarLayout::Place> largest = CarLayout::places(CarLayout::maxCars);
    for (int i = 0; i < cars; ++i) {
        QCOMPARE(again[i].at, places[i].at);
        QCOMPARE(again[i].color, places[i].color);
        QCOMPARE(largest[i].at, places[i].at);
    }
    // The yard's own car where it always was, in the meshes' grey.
    QCOMPARE(places[0].at, QPointF(-7.0, 0.0));
    QVERIFY(!places[0].color.isValid());
    for (int i = 0; i < cars; ++i) {
        const QPointF at = places[i].at;
        if (i > 0)
            QVERIFY2(places[i].color.isValid(), qPrintable(QStringLiteral("car %1 has no colour").arg(i)));
        QVERIFY2(!closerThan(carAt(at), compactor(), 0.5),
                 qPrintable(QStringLiteral("car %1 at (%2, %3) touches the compactor").arg(i).arg(at.x()).arg(at.y())));
        QVERIFY2(!closerThan(carAt(at), craneAtStart(), 0.5),
                 qPrintable(QStringLiteral("car %1 at (%2, %3) touches the crane's start").arg(i).arg(at.x()).arg(at.y())));
        for (int j = 0; j < i; ++j) {
            QVERIFY2(!closerThan(carAt(at), carAt(places[j].at), 0.5),
                     qPrintable(QStringLiteral("cars %1 and %2 touch").arg(j).arg(i)));
        }
        QVERIFY2(roofReachable(at, places),
                 qPrintable(QStringLiteral("no place for the crane reaches car %1 at (%2, %3)").arg(i).arg(at.x()).arg(at.y())));
    }
}

// The yard's nodes stand where the rule puts them, the yard's own car first
// among them.
void YardOfCarsTest::aYardStandsWhereItsPlacesSay()
{
    for (const int cars : {1, 2, 6, CarLayout::maxCars}) {
        Scene scene(cars);
        scene.updateWorldMatrix();
        QCOMPARE(scene.carCount(), cars);
        QVERIFY(&scene.car(0) == &scene.car());
        const QVector<CarLayout::Place> places = CarLayout::places(cars);
        for (int i = 0; i < cars; ++i) {
            const QVector3D roof = scene.car(i).position();
            QVERIFY(std::abs(roof.x() - places[i].at.x()) < 1e-5);
            QVERIFY(std::abs(roof.y() - 1.5f) < 1e-5f);
            QVERIFY(std::abs(roof.z() - places[i].at.y()) < 1e-5);
            QCOMPARE(scene.transferState(i), Scene::OnGround);
        }
        // The yard of one car is the yard as it always was: its children in
        // the same order.
        if (cars == 1)
            QCOMPARE(scene.children().size(), qsizetype(8));
    }
}

// The first car as the route carries it; the second fetched while the
// compactor still crushes the first: it hangs over the busy compactor until
// the first block is on the pile, then goes in. Every event once, in order,
// with its car.
void YardOfCarsTest::twoCarsGoOneAfterTheOtherOntoThePile()
{
    Scene scene(2);
    ListeningDriver driver(scene);
    driver.frame(frameMs);
    driver.driveToTheCar();
    driver.carryToTheCompactor();
    QCOMPARE(scene.transferState(0), Scene::InCompactor);
    QCOMPARE(scene.report().crushed, 1);
    QCOMPARE(scene.report().car, YardReport::CarOnGround);
    driver.fetchTheSecondCar();
    QCOMPARE(scene.transferState(1), Scene::OnHook);
    QVERIFY(scene.isCompactorBusy());
    QVERIFY(scene.report().compactorBusy);
    QVERIFY(driver.framesOverABusyCompactor > 0);
    QCOMPARE(scene.car(1).parent(), scene.crane().hook());

    // Waiting over the compactor: it takes the car in the frame after the
    // first block is on the pile.
    for (int i = 0; i < 1000 && scene.transferState(1) == Scene::OnHook; ++i)
        driver.frame(frameMs);
    QCOMPARE(scene.transferState(1), Scene::InCompactor);
    QVERIFY(scene.isPiled(0));
    for (int i = 0; i < 1000 && scene.compactor().phase() != Compactor::Idle; ++i)
        driver.frame(frameMs);
    const QMatrix4x4 squeezed = scene.car(1).localMatrix();
    for (int i = 0; i < 1000 && !scene.isPiled(1); ++i)
        driver.frame(frameMs);
    QVERIFY(scene.isPiled(1));
    QVERIFY(!scene.isCompactorBusy());
    QCOMPARE(scene.report().car, YardReport::CarCrushed);
    QCOMPARE(scene.report().crushed, 2);

    // The second car is on the hook before the press has crushed the first
    // (its cycle takes 5.4 s, the fetch 4.5 s).
    const QStringList expected = {"NewYard", "PickedUp 0", "SetDown 0", "CrushStarted 0",
                                  "PickedUp 1", "CrushEnded 0", "BlockPiled 0", "SetDown 1",
                                  "CrushStarted 1", "YardCleared", "CrushEnded 1", "BlockPiled 1"};
    QCOMPARE(driver.events, expected);

    // Both blocks lie on the pile beside the compactor, the second on the
    // first, each squeezed as the press left it.
    const QVector3D first = scene.car(0).worldMatrix().map(QVector3D());
    const QVector3D second = scene.car(1).worldMatrix().map(QVector3D());
    QVERIFY2(std::abs(second.y() - first.y() - 1.5f) < 1e-4f,
             qPrintable(QStringLiteral("the blocks stand at %1 and %2").arg(first.y()).arg(second.y())));
    // Each block rides on a mount of the compactor's: its own matrix keeps
    // the squeeze the press left it with.
    QCOMPARE(scene.car(0).parent()->parent(), static_cast<AbstractObject *>(&scene.compactor()));
    QCOMPARE(scene.car(1).localMatrix(), squeezed);
    const QVector3D length = scene.car(1).worldMatrix().mapVector(QVector3D(0, 0, 1));
    QVERIFY2(length.length() < 0.2f, qPrintable(QStringLiteral("the second block is %1 long").arg(length.length())));
}

void YardOfCarsTest::carsWearTheColoursOfRealCars_data()
{
    QTest::addColumn<int>("cars");
    for (const int cars : {1, 2, 6, 9, CarLayout::maxCars})
        QTest::newRow(qPrintable(QStringLiteral("%1 cars").arg(cars))) << cars;
}

// The yard's own car is painted as it always was, all in the meshes' grey;
// from the second car on, each car's body and cabin wear the colour its
// place says, the wheels their grey, and a yard built again wears the same
// colours. The cars after the first of a yard of six wear more than one
// colour.
void YardOfCarsTest::carsWearTheColoursOfRealCars()
{
    QFETCH(int, cars);
    const QColor grey(127, 127, 127, 255);
    Scene scene(cars);
    Scene again(cars);
    const QVector<CarLayout::Place> places = CarLayout::places(cars);
    QSet<QRgb> ofSix;
    for (int i = 0; i < cars; ++i) {
        const Car &car = scene.car(i);
        const QColor painted = i == 0 ? grey : places[i].color;
        QVERIFY2(car.bodyBox().color() == painted && car.cabinBox().color() == painted,
                 qPrintable(QStringLiteral("car %1 is painted %2 and %3, expected %4")
                                .arg(i)
                                .arg(car.bodyBox().color().name(), car.cabinBox().color().name(), painted.name())));
        for (int wheel = 0; wheel < Car::wheelCount; ++wheel)
            QCOMPARE(car.wheel(wheel).color(), grey);
        QCOMPARE(again.car(i).bodyBox().color(), car.bodyBox().color());
        if (i > 0 && i < 6)
            ofSix.insert(painted.rgba());
    }
    if (cars >= 6)
        QVERIFY2(ofSix.size() > 1, "the cars after the first of six all wear one colour");
}

void YardOfCarsTest::theHookAimsAtTheNearestCarLeft_data()
{
    QTest::addColumn<int>("cars");
    QTest::addColumn<int>("nearestAtStart");
    // The hook hangs at (0, 1.264, 3) as the yard is built: 7.6 from the
    // first car's roof at (-7, 1.5, 0), 10.3 from the second's at (-5, 1.5,
    // -6), and in a yard of three or more 5.8 from the third's at (-5,
    // 1.5, 6).
    QTest::newRow("two cars") << 2 << 0;
    QTest::newRow("three cars") << 3 << 2;
    QTest::newRow("six cars") << 6 << 2;
}

// Along the route that fetches the first car and then the second, after
// every frame: the status's distance and the guide's marker aim at the
// nearest car not yet in the compactor, and at the compactor while a car
// hangs on the hook. The guide shows the hook right above each car in turn,
// and above the compactor.
void YardOfCarsTest::theHookAimsAtTheNearestCarLeft()
{
    QFETCH(int, cars);
    QFETCH(int, nearestAtStart);
    Scene scene(cars);
    scene.setGuideShown(true);
    AimCheckingDriver driver(scene);
    driver.frame(frameMs);
    const QVector3D hook = scene.crane().hookPosition();
    QVERIFY2(std::abs(scene.report().hookDistance - double((hook - scene.car(nearestAtStart).position()).length()))
                 < 1e-5,
             qPrintable(QStringLiteral("the status tells %1 at the start").arg(scene.report().hookDistance)));
    driver.driveToTheCar();
    driver.carryToTheCompactor();
    // The way to the second car as the route fetches it, with the boom 4
    // degrees further up while it slews there: the hook passes 0.3 short of
    // the roof's centre and 0.5 above it, too far to pick it up, and then
    // comes down onto it.
    driver.hold({Qt::Key_T}, 10);
    driver.hold({Qt::Key_F}, 1);
    driver.hold({Qt::Key_R}, 4);
    driver.hold({Qt::Key_Q}, 101);
    QCOMPARE(scene.transferState(1), Scene::OnGround);
    driver.hold({Qt::Key_F}, 4);
    QCOMPARE(scene.transferState(1), Scene::OnHook);
    driver.hold({Qt::Key_E}, 101);
    driver.hold({Qt::Key_R}, 1);
    driver.hold({Qt::Key_G}, 10);
    for (int i = 0; i < 1000 && !scene.isPiled(1); ++i)
        driver.frame(frameMs);
    QVERIFY(scene.isPiled(1));
    QVERIFY2(driver.mismatch.isEmpty(), qPrintable(driver.mismatch));
    QVERIFY2(driver.onTarget.value(0) > 0, "the guide never showed the hook over the first car");
    QVERIFY2(driver.onTarget.value(1) > 0, "the guide never showed the hook over the second car");
    QVERIFY2(driver.onTarget.value(-1) > 0, "the guide never showed the hook over the compactor");
}

QTEST_GUILESS_MAIN(YardOfCarsTest)
#include "YardOfCarsTest.moc"
