#include "support/Compare.h"
#include "support/WorldPlacement.h"
#include "support/YardFixture.h"

#include <QtTest>

namespace {

constexpr int frameMs = 20;

QMatrix4x4 pickUpPose()
{
    QMatrix4x4 pose;
    pose.translate(0, 1.7f, 0);
    pose.rotate(180, 0, 0, 1);
    return pose;
}

// Runs the interaction pass between two update passes, as a frame does,
// without animating: the tests place things by hand.
void interactOnce(Scene &scene)
{
    scene.updateWorldMatrix();
    scene.interact();
    scene.updateWorldMatrix();
}

// Stands the car so that its roof centre lies at the hook plus the offset,
// then runs the interaction as a frame does.
void bringCarToHook(Scene &scene, const QVector3D &offset)
{
    scene.updateWorldMatrix();
    const QVector3D target = scene.crane().hookPosition() + offset - QVector3D(0, 1.5f, 0);
    scene.car().localMatrix().setToIdentity();
    scene.car().localMatrix().translate(target);
    interactOnce(scene);
}

// Stands the compactor, unturned, so that its middle lies at the hook plus
// the offset, then runs the interaction as a frame does.
void bringCompactorToHook(Scene &scene, const QVector3D &offset)
{
    scene.updateWorldMatrix();
    const QVector3D hook = scene.crane().hookPosition();
    QMatrix4x4 &local = scene.compactor().localMatrix();
    local.setToIdentity();
    local.translate(hook.x() + offset.x(), (hook.y() - 1.0f) + offset.y(), hook.z() + offset.z());
    interactOnce(scene);
}

} // namespace

class CarTransferTest : public QObject
{
    Q_OBJECT

private slots:
    void nothingHappensAtTheStart();
    void pickUpNeedsToComeStrictlyCloser_data();
    void pickUpNeedsToComeStrictlyCloser();
    void pickUpHangsTheCarUnderTheHook();
    void carIsNotPickedUpAgainWhileOnTheHook();
    void compactorIsIgnoredWhileTheCarIsOnTheGround();
    void dropNeedsToComeStrictlyCloser_data();
    void dropNeedsToComeStrictlyCloser();
    void dropHandsTheCarToTheCompactor();
    void nothingHappensAfterTheDrop();
    void carFollowsTheHookWhileCarried();
};

void CarTransferTest::nothingHappensAtTheStart()
{
    YardFixture yard;
    for (int i = 0; i < 50; ++i)
        yard.frame(frameMs);
    QCOMPARE(yard.scene().transferState(), Scene::OnGround);
    QCOMPARE(yard.scene().car().parent(), static_cast<AbstractObject *>(&yard.scene()));
}

void CarTransferTest::pickUpNeedsToComeStrictlyCloser_data()
{
    QTest::addColumn<QVector3D>("offset");
    QTest::addColumn<bool>("picksUp");

    // The hook stands on x = 0, so these differences are exactly 0.4f, a hair
    // above 0.4: the pick-up compares in double precision and strictly.
    QTest::newRow("0.4 along x") << QVector3D(0.4f, 0, 0) << false;
    QTest::newRow("0.4 along -x") << QVector3D(-0.4f, 0, 0) << false;
    QTest::newRow("0.39 along x") << QVector3D(0.39f, 0, 0) << true;
    QTest::newRow("0.39 along z") << QVector3D(0, 0, -0.39f) << true;
    QTest::newRow("on the spot") << QVector3D(0, 0, 0) << true;
    QTest::newRow("far") << QVector3D(3, 0, 0) << false;
}

void CarTransferTest::pickUpNeedsToComeStrictlyCloser()
{
    QFETCH(QVector3D, offset);
    QFETCH(bool, picksUp);

    YardFixture yard;
    Scene &scene = yard.scene();
    bringCarToHook(scene, offset);

    QCOMPARE(scene.transferState(), picksUp ? Scene::OnHook : Scene::OnGround);
    QCOMPARE(scene.car().parent(), picksUp ? scene.crane().hook() : static_cast<AbstractObject *>(&scene));
}

void CarTransferTest::pickUpHangsTheCarUnderTheHook()
{
    YardFixture yard;
    Scene &scene = yard.scene();
    bringCarToHook(scene, QVector3D(0.2f, 0.1f, 0));

    QCOMPARE(scene.transferState(), Scene::OnHook);
    QVERIFY(!scene.children().contains(&scene.car()));
    const QVector<AbstractObject *> &hookChildren = scene.crane().hook()->children();
    QCOMPARE(hookChildren.size(), 2);
    QCOMPARE(hookChildren.last(), static_cast<AbstractObject *>(&scene.car()));
    // Hung in the pick-up pose.
    COMPARE_MATRIX_WITHIN(scene.car().localMatrix(), pickUpPose(), 1e-5f);

    // The second update pass of the same frame already shows the car there.
    const QVector3D hook = scene.crane().hookPosition();
    const QVector3D car = scene.car().position();
    QVERIFY2((hook - car).length() < 1e-5f,
             qPrintable(QStringLiteral("hook %1, car %2").arg(describe(hook), describe(car))));
    // Upright under the hook: the car's y axis points up.
    COMPARE_VECTOR_CLOSER_THAN(axis(scene.car(), 1), QVector3D(0, 1, 0), 1e-5f);
}

void CarTransferTest::carIsNotPickedUpAgainWhileOnTheHook()
{
    YardFixture yard;
    Scene &scene = yard.scene();
    bringCarToHook(scene, {});
    QCOMPARE(scene.transferState(), Scene::OnHook);

    // A pick-up would set the pose again; the squeeze leaves the roof centre
    // on the hook, so the distance test would hold.
    QMatrix4x4 squeezed = pickUpPose();
    squeezed.scale(1, 1, 0.5f);
    scene.car().localMatrix() = squeezed;
    interactOnce(scene);
    QCOMPARE(scene.car().localMatrix(), squeezed);
    QCOMPARE(scene.crane().hook()->children().count(&scene.car()), 1);
}

void CarTransferTest::compactorIsIgnoredWhileTheCarIsOnTheGround()
{
    YardFixture yard;
    Scene &scene = yard.scene();
    bringCompactorToHook(scene, {});
    COMPARE_VECTOR_CLOSER_THAN(scene.compactor().position(), scene.crane().hookPosition(), 1e-5f);

    QCOMPARE(scene.transferState(), Scene::OnGround);
    QCOMPARE(scene.compactor().phase(), Compactor::Idle);
    QCOMPARE(scene.car().parent(), static_cast<AbstractObject *>(&scene));
}

void CarTransferTest::dropNeedsToComeStrictlyCloser_data()
{
    QTest::addColumn<QVector3D>("offset");
    QTest::addColumn<bool>("drops");

    // The hook stands on x = 0, so these differences are exactly 1.
    QTest::newRow("1.0 along x") << QVector3D(1, 0, 0) << false;
    QTest::newRow("1.0 along -x") << QVector3D(-1, 0, 0) << false;
    QTest::newRow("0.99 along x") << QVector3D(0.99f, 0, 0) << true;
    QTest::newRow("0.6, 0, 0.79") << QVector3D(0.6f, 0, 0.79f) << true;
    QTest::newRow("on the spot") << QVector3D(0, 0, 0) << true;
}

void CarTransferTest::dropNeedsToComeStrictlyCloser()
{
    QFETCH(QVector3D, offset);
    QFETCH(bool, drops);

    YardFixture yard;
    Scene &scene = yard.scene();
    bringCarToHook(scene, {});
    QCOMPARE(scene.transferState(), Scene::OnHook);

    bringCompactorToHook(scene, offset);
    const QVector3D difference = scene.compactor().position() - scene.crane().hookPosition();
    QVERIFY2(scene.transferState() == (drops ? Scene::InCompactor : Scene::OnHook),
             qPrintable(QStringLiteral("hook to compactor %1, state %2").arg(describe(difference)).arg(scene.transferState())));
    QCOMPARE(scene.compactor().phase(), drops ? Compactor::Crushing : Compactor::Idle);
}

void CarTransferTest::dropHandsTheCarToTheCompactor()
{
    YardFixture yard;
    Scene &scene = yard.scene();
    bringCarToHook(scene, {});
    bringCompactorToHook(scene, QVector3D(0.3f, -0.2f, 0.5f));

    QCOMPARE(scene.transferState(), Scene::InCompactor);
    QCOMPARE(scene.car().parent(), static_cast<AbstractObject *>(&scene.compactor()));
    QCOMPARE(scene.compactor().children().last(), static_cast<AbstractObject *>(&scene.car()));
    QVERIFY(!scene.crane().hook()->children().contains(&scene.car()));
    QCOMPARE(scene.car().localMatrix(), QMatrix4x4());
    QCOMPARE(scene.compactor().crushed(), static_cast<AbstractObject *>(&scene.car()));
    QCOMPARE(scene.compactor().phase(), Compactor::Crushing);
    // Standing on the compactor's origin: the roof centre is 0.5 above its middle.
    const QVector3D expected = scene.compactor().position() + QVector3D(0, 0.5f, 0);
    COMPARE_VECTOR_CLOSER_THAN(scene.car().position(), expected, 1e-5f);
}

void CarTransferTest::nothingHappensAfterTheDrop()
{
    YardFixture yard;
    Scene &scene = yard.scene();
    bringCarToHook(scene, {});
    bringCompactorToHook(scene, {});
    QCOMPARE(scene.transferState(), Scene::InCompactor);

    // Crush for a while, then bring the hook back over the car and the
    // compactor: the cycle goes on undisturbed and the car stays put.
    for (int i = 0; i < 20; ++i)
        yard.frame(frameMs);
    const float progress = scene.compactor().progress();
    QVERIFY(progress > 1.0f);
    bringCompactorToHook(scene, {});
    QCOMPARE(scene.transferState(), Scene::InCompactor);
    QCOMPARE(scene.compactor().phase(), Compactor::Crushing);
    QCOMPARE(scene.compactor().progress(), progress);
    QCOMPARE(scene.car().parent(), static_cast<AbstractObject *>(&scene.compactor()));
    QCOMPARE(scene.compactor().children().count(&scene.car()), 1);
}

void CarTransferTest::carFollowsTheHookWhileCarried()
{
    YardFixture yard;
    Scene &scene = yard.scene();
    bringCarToHook(scene, {});

    // Slew, drive, steer and work the arm: the roof centre stays on the hook.
    const int keys[] = {Qt::Key_Q, Qt::Key_W, Qt::Key_R, Qt::Key_A, Qt::Key_W, Qt::Key_T, Qt::Key_E, Qt::Key_W};
    for (int key : keys) {
        yard.hold({key}, 15, frameMs);
        const QVector3D hook = scene.crane().hookPosition();
        const QVector3D car = scene.car().position();
        QVERIFY2((hook - car).length() < 1e-4f,
                 qPrintable(QStringLiteral("after key %1: hook %2, car %3").arg(key).arg(describe(hook), describe(car))));
    }
}

QTEST_GUILESS_MAIN(CarTransferTest)
#include "CarTransferTest.moc"
