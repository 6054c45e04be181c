#include "support/Compare.h"
#include "support/YardFixture.h"

#include <QtTest>

namespace {

constexpr int frameMs = YardFixture::routeFrameMs;

} // namespace

// The program's whole run, from a fresh yard: the crane drives up, brings its
// hook to the car's roof, lifts the car, carries it over the compactor and
// drops it in, and the compactor crushes it once.
class WholeRunTest : public QObject
{
    Q_OBJECT

private slots:
    void craneCarriesTheCarIntoTheCompactor();
};

void WholeRunTest::craneCarriesTheCarIntoTheCompactor()
{
    YardFixture yard;
    GLFIXTURE_REQUIRE(yard);
    Scene &scene = yard.scene();
    Crane &crane = scene.crane();
    yard.frame(frameMs);

    yard.driveToTheCar();
    QVERIFY2(scene.transferState() == Scene::OnHook,
             qPrintable(QStringLiteral("the hook missed the car: %1 from its roof, hook at %2, crane at %3")
                            .arg((crane.hookPosition() - scene.car().position()).length())
                            .arg(describe(crane.hookPosition()), describe(crane.location()))));
    QCOMPARE(scene.car().parent(), crane.hook());

    yard.carryToTheCompactor();
    QVERIFY2(scene.transferState() == Scene::InCompactor,
             qPrintable(QStringLiteral("the hook missed the compactor: %1 from its middle, hook at %2")
                            .arg((crane.hookPosition() - scene.compactor().position()).length())
                            .arg(describe(crane.hookPosition()))));
    QCOMPARE(scene.car().parent(), static_cast<AbstractObject *>(&scene.compactor()));
    QCOMPARE(scene.compactor().crushed(), static_cast<AbstractObject *>(&scene.car()));

    // One stroke in and back takes about 5.4 s.
    for (int i = 0; i < 400 && scene.compactor().phase() != Compactor::Idle; ++i)
        yard.frame(frameMs);
    QCOMPARE(scene.compactor().phase(), Compactor::Idle);
    QCOMPARE(scene.transferState(), Scene::InCompactor);

    // Squeezed along its length to about 0.14 and left so.
    const float length = scene.car().localMatrix()(2, 2);
    QVERIFY2(length > 0.13f && length < 0.15f, qPrintable(QStringLiteral("car length factor %1").arg(length)));
    for (int i = 0; i < 100; ++i)
        yard.frame(frameMs);
    QCOMPARE(scene.car().localMatrix()(2, 2), length);
    QCOMPARE(scene.compactor().phase(), Compactor::Idle);
}

QTEST_MAIN(WholeRunTest)
#include "WholeRunTest.moc"
