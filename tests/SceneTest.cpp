#include "scene/LightKind.h"
#include "scene/Mesh.h"
#include "support/Compare.h"
#include "support/WorldPlacement.h"
#include "support/YardFixture.h"

#include <QtTest>
#include <cmath>

namespace {

// In milliseconds. 50 such frames make one second, which the test that drives the crane counts on;
// another value here changes the distances expected there.
constexpr int frameMs = 20;
// How far a placement may lie from the one worked out by hand.
constexpr float placementTolerance = 1e-4f;
// The cameras' far plane, as the yard builds them.
constexpr float farPlane = 100.0f;

// The corners of every mesh under the node, in the world: each shape fits
// in the cube from -1 to 1 of its own coordinates.
void addCorners(const AbstractObject &node, QVector<QVector3D> &corners)
{
    // A node that is no mesh adds no corners itself, but its children are still visited. World
    // matrices must be up to date, and corners are appended, so one list can gather several
    // machines.
    if (dynamic_cast<const Mesh *>(&node)) {
        // The three low bits of the number choose the signs of x, y and z: corner 5 is binary 101
        // and gives (1, -1, 1).
        for (int corner = 0; corner < 8; ++corner)
            corners << node.worldMatrix().map(
                QVector3D(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f));
    }
    // Done for meshes too, so that a shape carried by another shape is not missed.
    for (const AbstractObject *child : node.children())
        addCorners(*child, corners);
}

QString lightKindName(LightKind kind)
{
    switch (kind) {
    case LightKind::Directional:
        return QStringLiteral("directional");
    case LightKind::Point:
        return QStringLiteral("point");
    case LightKind::Spot:
        return QStringLiteral("spot");
    }
    // Reached only by a value outside the three kinds; it keeps the function returning a string on
    // every path.
    return QStringLiteral("?");
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the rows for the
// slot of the same name without that ending, so the two must be renamed together.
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
    void onlyTheActiveCameraFollowsTheMotion();
    void cameraLimitsKeepTheYardInView_data();
    void cameraLimitsKeepTheYardInView();
};

void SceneTest::yardIsPlacedAfterTheFirstUpdate()
{
    YardFixture yard;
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
        {"directional light's direction",
         axis(yard.scene().directionalLight(), 2),
         {0, -float(M_SQRT1_2), float(M_SQRT1_2)}},
        {"compactor's press axis", axis(yard.scene().compactor(), 2), {-0.5f, 0, 0.8660254f}},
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

// The crane's headlight, a spot light, then the yard's two point lights and
// its directional light, all white: their kinds as the renderer tells them
// apart, not only the numbers they were built with.
void SceneTest::fourLightsAreCollectedHeadlightFirst()
{
    YardFixture yard;
    Scene &scene = yard.scene();
    scene.updateWorldMatrix();

    QVector<Light *> lights;
    scene.collectLights(lights);
    const QVector<Light *> expected = {const_cast<Light *>(&scene.crane().headlight()), &scene.pointLight1(),
                                       &scene.pointLight2(), &scene.directionalLight()};
    QCOMPARE(lights, expected);

    const struct
    {
        const char *what;
        LightKind kind;
        float intensity;
        QVector3D position;
    } cases[] = {
        // On the cab, 0.5 above its roof: 3.5 up, 1 ahead of the crane's origin.
        {"headlight", LightKind::Spot, 50.0f, {0, 3.5f, 1}},
        {"first point light", LightKind::Point, 5000.0f, {40, 40, 40}},
        {"second point light", LightKind::Point, 5000.0f, {-40, 30, 40}},
        {"directional light", LightKind::Directional, 0.0f, {0, 0, 0}},
    };
    for (int i = 0; i < lights.size(); ++i) {
        const Light &light = *lights.at(i);
        const auto &c = cases[i];
        QVERIFY2(lightKind(light) == c.kind, qPrintable(QStringLiteral("the %1 is a %2 light, expected %3")
                                                            .arg(QLatin1String(c.what), lightKindName(lightKind(light)),
                                                                 lightKindName(c.kind))));
        QVERIFY2(light.intensity() == c.intensity,
                 qPrintable(QStringLiteral("the %1's intensity is %2, expected %3")
                                .arg(QLatin1String(c.what))
                                .arg(light.intensity())
                                .arg(c.intensity)));
        QVERIFY2((origin(light) - c.position).length() <= placementTolerance,
                 qPrintable(QStringLiteral("the %1 stands at %2, expected %3")
                                .arg(QLatin1String(c.what), describe(origin(light)), describe(c.position))));
        QCOMPARE(light.color(), QColor(255, 255, 255, 255));
    }
    // The headlight's cone is 45 degrees wide, and it points ahead and 45
    // degrees down.
    QCOMPARE(scene.crane().headlight().aperture(), 45.0f);
    COMPARE_VECTOR_WITHIN(axis(scene.crane().headlight(), 2), QVector3D(0, -float(M_SQRT1_2), float(M_SQRT1_2)),
                          placementTolerance);
}

// The keys are listed in the order they are set; the index is 0 for the overview, 1 for the front
// and 2 for the chase camera.
void SceneTest::cameraKeysSelect_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("index");

    QTest::newRow("none keeps the chase camera") << QList<int>{} << 2;
    QTest::newRow("1") << QList<int>{Qt::Key_1} << 0;
    QTest::newRow("2") << QList<int>{Qt::Key_2} << 1;
    QTest::newRow("3") << QList<int>{Qt::Key_3} << 2;
    // In this row and the next two the winning key is set last, so a rule that let the first key
    // win would fail.
    QTest::newRow("1 over 2") << QList<int>{Qt::Key_2, Qt::Key_1} << 0;
    QTest::newRow("1 over 3") << QList<int>{Qt::Key_3, Qt::Key_1} << 0;
    QTest::newRow("2 over 3") << QList<int>{Qt::Key_3, Qt::Key_2} << 1;
    // Here the winner is set first. Together with the rows above this shows that the lowest number
    // wins, whatever the order of pressing.
    QTest::newRow("all three") << QList<int>{Qt::Key_1, Qt::Key_2, Qt::Key_3} << 0;
}

void SceneTest::cameraKeysSelect()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, index);

    YardFixture yard;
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

// A drag, the wheel and the held arrow keys move the active camera alone:
// the other cameras stay where they were, to the last bit, and the front
// camera, the driver's view, never moves.
void SceneTest::onlyTheActiveCameraFollowsTheMotion()
{
    YardFixture yard;
    Scene &scene = yard.scene();
    SceneDriver &driver = yard.driver();
    yard.frame(frameMs);
    Camera *const cameras[] = {&scene.overviewCamera(), &scene.frontCamera(), &scene.chaseCamera()};
    const char *names[] = {"overview", "front", "chase"};
    const int keys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3};

    for (int active : {0, 2, 1}) {
        yard.hold({keys[active]}, 1, frameMs);
        QMatrix4x4 before[3];
        for (int i = 0; i < 3; ++i)
            before[i] = cameras[i]->localMatrix();
        driver.camera().drag(0.2f, 0.1f);
        driver.camera().wheel(2.0f);
        driver.camera().pan(0.1f, 0.1f);
        yard.frame(frameMs);
        driver.controls().set(Control::OrbitLeft, 1.0f);
        driver.controls().set(Control::ZoomOut, 1.0f);
        for (int frame = 0; frame < 10; ++frame)
            yard.frame(frameMs);
        driver.controls().set(Control::OrbitLeft, 0.0f);
        driver.controls().set(Control::ZoomOut, 0.0f);
        for (int i = 0; i < 3; ++i) {
            const bool moved = !sameBits(cameras[i]->localMatrix(), before[i]);
            const bool shouldMove = i == active && i != 1;
            QVERIFY2(moved == shouldMove,
                     qPrintable(QStringLiteral("with the %1 camera active, the %2 camera %3")
                                    .arg(QLatin1String(names[active]), QLatin1String(names[i]),
                                         moved ? QStringLiteral("moved") : QStringLiteral("stayed"))));
        }
    }
}

void SceneTest::cameraLimitsKeepTheYardInView_data()
{
    QTest::addColumn<int>("camera");
    // The numbers are camera indices. The front camera has no row because motions never move it.
    QTest::newRow("overview") << 0;
    QTest::newRow("chase") << 2;
}

// However far the player turns, zooms and moves a camera, it stays above
// the ground and every machine stays before its far plane: each camera is
// driven round in steps of 15 degrees, as low and as high as it goes, as
// near and as far, with its target moved as far as it goes each way along
// the ground (the chase camera's stays on the crane).
void SceneTest::cameraLimitsKeepTheYardInView()
{
    QFETCH(int, camera);
    YardFixture yard;
    Scene &scene = yard.scene();
    CameraMotion &motion = yard.driver().camera();
    yard.hold({camera == 0 ? Qt::Key_1 : Qt::Key_3}, 1, frameMs);
    const Camera &seen = *scene.activeCamera();
    QVector<QVector3D> corners;
    for (const AbstractObject *machine : {static_cast<const AbstractObject *>(&scene.car()),
                                          static_cast<const AbstractObject *>(&scene.compactor()),
                                          static_cast<const AbstractObject *>(&scene.crane())})
        addCorners(*machine, corners);
    QVERIFY(corners.size() > 100);

    const QPointF pans[] = {{0, 0}, {0, 40}, {0, -40}, {40, 0}, {-40, 0}};
    float lowest = 1e9f;
    float deepest = 0.0f;
    for (int step = 0; step < 24; ++step) {
        for (const float up : {5.0f, -5.0f}) {
            for (const float notches : {100.0f, -100.0f}) {
                for (const QPointF &pan : pans) {
                    motion.home();
                    yard.frame(frameMs);
                    motion.drag(step * 15.0f / 180.0f, up);
                    motion.wheel(notches);
                    yard.frame(frameMs);
                    motion.pan(float(pan.x()), float(pan.y()));
                    yard.frame(frameMs);
                    const QVector3D eye = origin(seen);
                    const QString where = QStringLiteral("turned %1 degrees, dragged %2, %3 notches, moved by (%4, %5): eye at %6")
                                              .arg(step * 15)
                                              .arg(up)
                                              .arg(notches)
                                              .arg(pan.x())
                                              .arg(pan.y())
                                              .arg(describe(eye));
                    QVERIFY2(eye.y() > 0.0f, qPrintable(QStringLiteral("under the ground: ") + where));
                    lowest = std::min(lowest, eye.y());
                    const QMatrix4x4 view = seen.worldMatrix().inverted();
                    for (const QVector3D &corner : std::as_const(corners)) {
                        // How far in front of the camera, along the way it looks.
                        const float depth = -view.map(corner).z();
                        deepest = std::max(deepest, depth);
                        QVERIFY2(depth < farPlane,
                                 qPrintable(QStringLiteral("a machine's corner at %1 lies %2 deep, beyond the far "
                                                           "plane; ")
                                                .arg(describe(corner))
                                                .arg(depth)
                                            + where));
                    }
                }
            }
        }
    }
    qInfo("lowest eye %.3f above the ground, deepest corner %.2f away", double(lowest), double(deepest));
}

QTEST_GUILESS_MAIN(SceneTest)
#include "SceneTest.moc"
