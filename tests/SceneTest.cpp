#include "support/Compare.h"
#include "support/WorldPlacement.h"
#include "support/YardFixture.h"

#include <QtTest>
#include <cmath>

namespace {

constexpr int frameMs = 20;
// How far a placement may lie from the one worked out by hand.
constexpr float placementTolerance = 1e-4f;

} // namespace

class SceneTest : public QObject
{
    Q_OBJECT

private slots:
    void yardIsPlacedAfterTheFirstUpdate();
    void childrenComeInBuildOrder();
    void fourLightsAreCollectedHeadlightFirst();
    void cameraKeysSelect_data();
    void cameraKeysSelect();
    void selectionPersistsAfterRelease();
    void otherKeysNeverChangeTheCamera();
    void resizeReachesAllCameras();
    void zeroSizeResizeKeepsFiniteProjections();
    void frontAndChaseCamerasRideOnTheCrane();
};

void SceneTest::yardIsPlacedAfterTheFirstUpdate()
{
    YardFixture yard;
    GLFIXTURE_REQUIRE(yard);
    yard.scene().updateWorldMatrix();

    const struct
    {
        const char *what;
        QVector3D seen;
        QVector3D expected;
    } cases[] = {
        {"car's roof centre", yard.scene().car().position(), {-7, 1.5f, 0}},
        {"compactor's middle", yard.scene().compactor().position(), {6, 1, -5}},
        {"first point light", origin(yard.scene().pointLight1()), {40, 40, 40}},
        {"second point light", origin(yard.scene().pointLight2()), {-40, 30, 40}},
        {"hook", yard.scene().crane().hookPosition(), {0, 1.2641016f, 3}},
        {"directional light's direction", axis(yard.scene().directionalLight(), 2),
         {0, -float(M_SQRT1_2), float(M_SQRT1_2)}},
        {"compactor's press axis", axis(yard.scene().compactor(), 2),
         {-0.5f, 0, 0.8660254f}},
    };
    for (const auto &c : cases)
        QVERIFY2((c.seen - c.expected).length() <= placementTolerance,
                 qPrintable(QStringLiteral("%1: expected %2, saw %3")
                                .arg(QLatin1String(c.what), describe(c.expected), describe(c.seen))));

    // The ground is the plane scaled to 100 in every direction, dark green.
    const QMatrix4x4 &ground = yard.scene().ground().worldMatrix();
    QCOMPARE(ground.map(QVector3D(1, 0, 1)), QVector3D(100, 0, 100));
    QCOMPARE(yard.scene().ground().color(), QColor(16, 64, 16, 255));
}

void SceneTest::childrenComeInBuildOrder()
{
    YardFixture yard;
    GLFIXTURE_REQUIRE(yard);
    Scene &scene = yard.scene();

    const QVector<AbstractObject *> expected = {
        &scene.ground(), &scene.car(), &scene.compactor(), &scene.crane(), &scene.overviewCamera(),
        &scene.pointLight1(), &scene.pointLight2(), &scene.directionalLight()};
    QCOMPARE(scene.children(), expected);

    // The crane's own parts come first, the two cameras it carries last.
    const QVector<AbstractObject *> &craneChildren = scene.crane().children();
    QCOMPARE(craneChildren.size(), 3);
    QCOMPARE(craneChildren.at(1), static_cast<AbstractObject *>(&scene.frontCamera()));
    QCOMPARE(craneChildren.at(2), static_cast<AbstractObject *>(&scene.chaseCamera()));
}

void SceneTest::fourLightsAreCollectedHeadlightFirst()
{
    YardFixture yard;
    GLFIXTURE_REQUIRE(yard);
    Scene &scene = yard.scene();

    QVector<Light *> lights;
    scene.collectLights(lights);
    const QVector<Light *> expected = {const_cast<Light *>(&scene.crane().headlight()), &scene.pointLight1(),
                                       &scene.pointLight2(), &scene.directionalLight()};
    QCOMPARE(lights, expected);

    QCOMPARE(scene.pointLight1().intensity(), 5000.0f);
    QCOMPARE(scene.pointLight1().aperture(), 0.0f);
    QCOMPARE(scene.pointLight2().intensity(), 5000.0f);
    QCOMPARE(scene.directionalLight().intensity(), 0.0f);
    for (Light *light : lights)
        QCOMPARE(light->color(), QColor(255, 255, 255, 255));
}

void SceneTest::cameraKeysSelect_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("index");

    QTest::newRow("none keeps the chase camera") << QList<int>{} << 2;
    QTest::newRow("1") << QList<int>{Qt::Key_1} << 0;
    QTest::newRow("2") << QList<int>{Qt::Key_2} << 1;
    QTest::newRow("3") << QList<int>{Qt::Key_3} << 2;
    QTest::newRow("1 over 2") << QList<int>{Qt::Key_2, Qt::Key_1} << 0;
    QTest::newRow("1 over 3") << QList<int>{Qt::Key_3, Qt::Key_1} << 0;
    QTest::newRow("2 over 3") << QList<int>{Qt::Key_3, Qt::Key_2} << 1;
    QTest::newRow("all three") << QList<int>{Qt::Key_1, Qt::Key_2, Qt::Key_3} << 0;
}

void SceneTest::cameraKeysSelect()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, index);

    YardFixture yard;
    GLFIXTURE_REQUIRE(yard);
    Scene &scene = yard.scene();
    // Start from the chase camera so that selecting the overview shows.
    yard.hold({Qt::Key_3}, 1, frameMs);

    for (int key : keys)
        yard.keyboard().setPressed(key);
    yard.frame(frameMs);

    Camera *const cameras[] = {&scene.overviewCamera(), &scene.frontCamera(), &scene.chaseCamera()};
    QCOMPARE(scene.activeCameraIndex(), index);
    QCOMPARE(scene.activeCamera(), cameras[index]);
}

void SceneTest::selectionPersistsAfterRelease()
{
    YardFixture yard;
    GLFIXTURE_REQUIRE(yard);
    Scene &scene = yard.scene();

    QCOMPARE(scene.activeCamera(), &scene.overviewCamera());
    yard.hold({Qt::Key_2}, 1, frameMs);
    for (int i = 0; i < 10; ++i)
        yard.frame(frameMs);
    QCOMPARE(scene.activeCamera(), &scene.frontCamera());

    // Key 3 held, then key 1 as well: the overview wins and stays.
    yard.keyboard().setPressed(Qt::Key_3);
    yard.frame(frameMs);
    QCOMPARE(scene.activeCamera(), &scene.chaseCamera());
    yard.keyboard().setPressed(Qt::Key_1);
    yard.frame(frameMs);
    QCOMPARE(scene.activeCamera(), &scene.overviewCamera());
    yard.keyboard().releaseAll();
    yard.frame(frameMs);
    QCOMPARE(scene.activeCamera(), &scene.overviewCamera());
}

void SceneTest::otherKeysNeverChangeTheCamera()
{
    YardFixture yard;
    GLFIXTURE_REQUIRE(yard);
    Scene &scene = yard.scene();
    yard.hold({Qt::Key_2}, 1, frameMs);

    const int others[] = {Qt::Key_0, Qt::Key_4, Qt::Key_9, Qt::Key_W, Qt::Key_Exclam, Qt::Key_F1,
                          Qt::Key_1 + 128, Qt::Key_Left, -1};
    for (int key : others) {
        yard.keyboard().setPressed(key);
        yard.frame(0);
        QVERIFY2(scene.activeCameraIndex() == 1, qPrintable(QStringLiteral("key %1 changed the camera").arg(key)));
    }
}

void SceneTest::resizeReachesAllCameras()
{
    YardFixture yard;
    GLFIXTURE_REQUIRE(yard);
    Scene &scene = yard.scene();

    // The yard's lens, 45 degrees high from 0.01 to 100, on a 16:9 view:
    // cot 22.5 degrees = 2.41421356 high and 9/16 of it wide, and depth
    // -100.01 / 99.99 and -2 / 99.99.
    const QMatrix4x4 expected(1.35799513f, 0, 0, 0,
                              0, 2.41421356f, 0, 0,
                              0, 0, -1.00020002f, -0.0200020002f,
                              0, 0, -1, 0);
    scene.resize(1600, 900);
    for (Camera *camera : {static_cast<Camera *>(&scene.overviewCamera()), &scene.frontCamera(), static_cast<Camera *>(&scene.chaseCamera())}) {
        QCOMPARE(camera->width(), 1600u);
        QCOMPARE(camera->height(), 900u);
        COMPARE_MATRIX(camera->projectionMatrix(), expected, 1e-6);
    }
}

void SceneTest::zeroSizeResizeKeepsFiniteProjections()
{
    YardFixture yard;
    GLFIXTURE_REQUIRE(yard);
    Scene &scene = yard.scene();

    scene.resize(640, 480);
    const QMatrix4x4 before = scene.overviewCamera().projectionMatrix();
    const QSize sizes[] = {{0, 0}, {0, 900}, {900, 0}, {-5, 300}};
    for (const QSize &size : sizes) {
        scene.resize(size.width(), size.height());
        for (Camera *camera : {static_cast<Camera *>(&scene.overviewCamera()), &scene.frontCamera(), static_cast<Camera *>(&scene.chaseCamera())}) {
            QVERIFY2(isFinite(camera->projectionMatrix()),
                     qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
            QCOMPARE(camera->projectionMatrix(), before);
        }
    }
}

void SceneTest::frontAndChaseCamerasRideOnTheCrane()
{
    YardFixture yard;
    GLFIXTURE_REQUIRE(yard);
    Scene &scene = yard.scene();
    yard.frame(frameMs);

    COMPARE_VECTOR_WITHIN(origin(scene.overviewCamera()), QVector3D(20, 20, 10), placementTolerance);
    COMPARE_VECTOR_WITHIN(origin(scene.frontCamera()), QVector3D(0, 1, 1), placementTolerance);
    COMPARE_VECTOR_WITHIN(origin(scene.chaseCamera()), QVector3D(0, 8, -16), placementTolerance);
    // The front camera looks along the crane's +z: its own -z axis.
    COMPARE_VECTOR_WITHIN(-axis(scene.frontCamera(), 2), QVector3D(0, 0, 1), placementTolerance);

    // Driving 1 s straight ahead carries both along by 2.5; the overview stays.
    yard.hold({Qt::Key_W}, 50, frameMs);
    COMPARE_VECTOR_WITHIN(origin(scene.frontCamera()), QVector3D(0, 1, 3.5f), placementTolerance);
    COMPARE_VECTOR_WITHIN(origin(scene.chaseCamera()), QVector3D(0, 8, -13.5f), placementTolerance);
    COMPARE_VECTOR_WITHIN(origin(scene.overviewCamera()), QVector3D(20, 20, 10), placementTolerance);
}

QTEST_MAIN(SceneTest)
#include "SceneTest.moc"
