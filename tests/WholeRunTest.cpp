#include "support/YardFixture.h"

#include <QtTest>

namespace {

// At 20 ms a frame every arm key turns its joint by exactly 1 degree and W
// drives 0.05 straight ahead.
constexpr int frameMs = 20;

QString describe(const QVector3D &v)
{
    return QStringLiteral("(%1, %2, %3)").arg(v.x(), 0, 'g', 6).arg(v.y(), 0, 'g', 6).arg(v.z(), 0, 'g', 6);
}

} // namespace

// The program's whole run, from a fresh yard: the crane drives up, brings its
// hook to the car's roof, lifts the car, carries it over the compactor and
// drops it in, and the compactor crushes it once.
//
// The route, worked out from the crane's geometry: the hook hangs 4.2 below
// the end of the jib, the boom (4 long) pivots 2 above the turntable, which
// stands 3 behind the crane's origin. Driving 2 ahead puts the turntable at
// (0, -1) in x and z, 7.07 from the car and 7.21 from the compactor.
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

    yard.hold({Qt::Key_W}, 40, frameMs);
    QVERIFY2((crane.location() - QVector3D(0, 0, 2)).length() < 1e-4f, qPrintable(describe(crane.location())));

    // Jib up by 52 and the turntable 82 to the right, towards the car; then
    // the boom forward by 28, which lowers the hook onto the roof:
    // boom at 58, jib at 66 degrees from the vertical.
    yard.hold({Qt::Key_T}, 52, frameMs);
    yard.hold({Qt::Key_E}, 82, frameMs);
    QCOMPARE(scene.transferState(), Scene::OnGround);
    yard.hold({Qt::Key_F}, 28, frameMs);
    QVERIFY2(scene.transferState() == Scene::OnHook,
             qPrintable(QStringLiteral("the hook missed the car: %1 from its roof, hook at %2")
                            .arg((crane.hookPosition() - scene.car().position()).length())
                            .arg(describe(crane.hookPosition()))));
    QCOMPARE(scene.car().parent(), crane.hook());

    // Boom back by 1 and jib down by 10 (57 and 76 degrees) reach the
    // compactor's middle, 1 above the ground; then slew 154 to the right.
    yard.hold({Qt::Key_R}, 1, frameMs);
    yard.hold({Qt::Key_G}, 10, frameMs);
    yard.hold({Qt::Key_E}, 154, frameMs);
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
