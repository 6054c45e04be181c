#include "scene/Camera.h"
#include "support/Compare.h"

#include <QMatrix4x4>
#include <QTest>
#include <QVector3D>

#include <cmath>

namespace {

// The values the world gives its cameras.
constexpr std::uint32_t worldWidth = 800;
constexpr std::uint32_t worldHeight = 600;
constexpr float worldFovY = 45.0f;
constexpr float worldNear = 0.01f;
constexpr float worldFar = 100.0f;

// Within single-precision rounding of the expected matrix, relative to each
// element's size; and within 1e-5 for vectors of the sizes at hand.
constexpr double matrixTolerance = 2e-6;
constexpr float vectorBound = 1e-5f;

// A camera with the world's values.
Camera worldCamera(AbstractObject *parent = nullptr)
{
    return Camera(parent, worldWidth, worldHeight, worldFovY, worldNear, worldFar);
}

// A perspective matrix from its four figures, worked out by hand: the
// horizontal and vertical scales (the cotangent of half the field of view,
// over the ratio for the horizontal one) and the depth row's two terms,
// -(far + near) / (far - near) and -2 far near / (far - near).
QMatrix4x4 perspective(float horizontal, float vertical, float depthScale, float depthOffset)
{
    return QMatrix4x4(horizontal, 0, 0, 0,
                      0, vertical, 0, 0,
                      0, 0, depthScale, depthOffset,
                      0, 0, -1, 0);
}

// The world's lens, 45 degrees high from 0.01 to 100: cot 22.5 degrees is
// 1 + sqrt 2, and the depth terms are -100.01 / 99.99 and -2 / 99.99.
constexpr float worldVertical = 2.41421356f;
constexpr float worldDepthScale = -1.00020002f;
constexpr float worldDepthOffset = -0.0200020002f;

// The world's lens on a view of the given shape (width over height).
QMatrix4x4 worldPerspective(float horizontal)
{
    return perspective(horizontal, worldVertical, worldDepthScale, worldDepthOffset);
}

} // namespace

class CameraTest : public QObject
{
    Q_OBJECT

private slots:
    void projectionIsThePerspectiveOfStoredValues_data();
    void projectionIsThePerspectiveOfStoredValues();
    void projectionDependsOnlyOnTheRatio_data();
    void projectionDependsOnlyOnTheRatio();
    void projectionNeverAccumulates();
    void resizeStoresSizeAndRebuildsProjection();
    void zeroSizeResizeKeepsPreviousFiniteProjection_data();
    void zeroSizeResizeKeepsPreviousFiniteProjection();
    void cameraBuiltWithZeroSizeHasFiniteProjection();
    void neverPlacedCameraLooksDownParentsMinusZ();
    void lookAtPlacesCameraAtEyeFacingCentre();
    void lookAtReplacesEarlierPlacement();
    void cameraFollowsItsParent();
};

void CameraTest::projectionIsThePerspectiveOfStoredValues_data()
{
    QTest::addColumn<uint>("width");
    QTest::addColumn<uint>("height");
    QTest::addColumn<float>("fovY");
    QTest::addColumn<float>("zNear");
    QTest::addColumn<float>("zFar");
    QTest::addColumn<QMatrix4x4>("expected");

    // 4:3, so the horizontal scale is 3/4 of 1 + sqrt 2.
    QTest::newRow("world cameras") << uint(worldWidth) << uint(worldHeight) << worldFovY << worldNear << worldFar
                                   << worldPerspective(1.81066017f);
    // cot 30 degrees = sqrt 3, over 0.3; depth -20.5 / 19.5 and -20 / 19.5.
    QTest::newRow("tall") << 300u << 1000u << 60.0f << 0.5f << 20.0f
                          << perspective(5.77350269f, 1.73205081f, -1.05128205f, -1.02564103f);
    // cot 15 degrees = 2 + sqrt 3, over 9.6; depth -1001 / 999 and -2000 / 999.
    QTest::newRow("wide") << 1920u << 200u << 30.0f << 1.0f << 1000.0f
                          << perspective(0.388755292f, 3.73205081f, -1.002002f, -2.002002f);
    // cot 45 degrees = 1; depth -10.1 / 9.9 and -2 / 9.9.
    QTest::newRow("one pixel") << 1u << 1u << 90.0f << 0.1f << 10.0f
                               << perspective(1.0f, 1.0f, -1.02020202f, -0.202020202f);
}

void CameraTest::projectionIsThePerspectiveOfStoredValues()
{
    QFETCH(uint, width);
    QFETCH(uint, height);
    QFETCH(float, fovY);
    QFETCH(float, zNear);
    QFETCH(float, zFar);
    QFETCH(QMatrix4x4, expected);

    const Camera camera(nullptr, width, height, fovY, zNear, zFar);
    QCOMPARE(camera.width(), std::uint32_t(width));
    QCOMPARE(camera.height(), std::uint32_t(height));
    QCOMPARE(camera.fovY(), fovY);
    QCOMPARE(camera.zNear(), zNear);
    QCOMPARE(camera.zFar(), zFar);
    COMPARE_MATRIX(camera.projectionMatrix(), expected, matrixTolerance);
}

void CameraTest::projectionDependsOnlyOnTheRatio_data()
{
    QTest::addColumn<uint>("width");
    QTest::addColumn<uint>("height");

    QTest::newRow("1024 x 768") << 1024u << 768u;
    QTest::newRow("400 x 300") << 400u << 300u;
    QTest::newRow("4 x 3") << 4u << 3u;
    QTest::newRow("2400 x 1800") << 2400u << 1800u;
}

void CameraTest::projectionDependsOnlyOnTheRatio()
{
    QFETCH(uint, width);
    QFETCH(uint, height);

    Camera camera = worldCamera();
    const QMatrix4x4 initial = camera.projectionMatrix();
    camera.resize(width, height);
    COMPARE_MATRIX(camera.projectionMatrix(), initial, matrixTolerance);
}

void CameraTest::projectionNeverAccumulates()
{
    Camera camera = worldCamera();
    const QMatrix4x4 initial = camera.projectionMatrix();

    camera.updateProjection();
    COMPARE_MATRIX(camera.projectionMatrix(), initial, matrixTolerance);
    camera.updateProjection();
    COMPARE_MATRIX(camera.projectionMatrix(), initial, matrixTolerance);
    camera.resize(worldWidth, worldHeight);
    COMPARE_MATRIX(camera.projectionMatrix(), initial, matrixTolerance);
    camera.resize(worldWidth, worldHeight);
    COMPARE_MATRIX(camera.projectionMatrix(), initial, matrixTolerance);
}

void CameraTest::resizeStoresSizeAndRebuildsProjection()
{
    Camera camera = worldCamera();
    camera.resize(1000, 250);
    QCOMPARE(camera.width(), 1000u);
    QCOMPARE(camera.height(), 250u);
    // A quarter of 1 + sqrt 2 wide.
    COMPARE_MATRIX(camera.projectionMatrix(), worldPerspective(0.603553391f), matrixTolerance);
    camera.resize(worldWidth, worldHeight);
    COMPARE_MATRIX(camera.projectionMatrix(), worldPerspective(1.81066017f), matrixTolerance);
}

void CameraTest::zeroSizeResizeKeepsPreviousFiniteProjection_data()
{
    QTest::addColumn<uint>("width");
    QTest::addColumn<uint>("height");

    QTest::newRow("zero width") << 0u << 600u;
    QTest::newRow("zero height") << 800u << 0u;
    QTest::newRow("zero both") << 0u << 0u;
}

void CameraTest::zeroSizeResizeKeepsPreviousFiniteProjection()
{
    QFETCH(uint, width);
    QFETCH(uint, height);

    Camera camera = worldCamera();
    camera.resize(1000, 500);
    const QMatrix4x4 previous = camera.projectionMatrix();

    camera.resize(width, height);
    QVERIFY2(isFinite(camera.projectionMatrix()), "the projection holds a NaN or an infinity");
    COMPARE_MATRIX(camera.projectionMatrix(), previous, matrixTolerance);

    // The next real size takes over again.
    camera.resize(300, 600);
    // Twice 1 + sqrt 2 wide.
    COMPARE_MATRIX(camera.projectionMatrix(), worldPerspective(4.82842712f), matrixTolerance);
}

void CameraTest::cameraBuiltWithZeroSizeHasFiniteProjection()
{
    const Camera camera(nullptr, 0, 0, worldFovY, worldNear, worldFar);
    QVERIFY2(isFinite(camera.projectionMatrix()), "the projection holds a NaN or an infinity");
}

void CameraTest::neverPlacedCameraLooksDownParentsMinusZ()
{
    AbstractObject parent(nullptr);
    parent.localMatrix().translate(3, 4, 5);
    parent.localMatrix().rotate(90, 0, 1, 0);
    Camera camera = worldCamera(&parent);
    QVERIFY(camera.localMatrix().isIdentity());

    parent.updateWorldMatrix();
    const QMatrix4x4 &world = camera.worldMatrix();
    COMPARE_VECTOR_CLOSER_THAN(world.map(QVector3D(0, 0, 0)), QVector3D(3, 4, 5), vectorBound);
    // Looking down the parent's -z: turned by 90 degrees about y, that is -x.
    COMPARE_VECTOR_CLOSER_THAN(world.mapVector(QVector3D(0, 0, -1)), QVector3D(-1, 0, 0), vectorBound);
    COMPARE_VECTOR_CLOSER_THAN(world.mapVector(QVector3D(0, 1, 0)), QVector3D(0, 1, 0), vectorBound);
}

void CameraTest::lookAtPlacesCameraAtEyeFacingCentre()
{
    Camera camera = worldCamera();
    const QVector3D eye(20, 20, 10);
    const QVector3D centre(0, 0, 0);
    const QVector3D up(0, 1, 0);
    camera.lookAt(eye, centre, up);

    QMatrix4x4 view;
    view.lookAt(eye, centre, up);
    COMPARE_MATRIX(camera.localMatrix(), view.inverted(), matrixTolerance);

    const QMatrix4x4 &local = camera.localMatrix();
    COMPARE_VECTOR_CLOSER_THAN(local.map(QVector3D(0, 0, 0)), eye, vectorBound);
    COMPARE_VECTOR_CLOSER_THAN(local.mapVector(QVector3D(0, 0, -1)), (centre - eye).normalized(), vectorBound);
    // y is up made perpendicular to the viewing direction.
    const QVector3D forward = (centre - eye).normalized();
    const QVector3D expectedUp = (up - QVector3D::dotProduct(up, forward) * forward).normalized();
    COMPARE_VECTOR_CLOSER_THAN(local.mapVector(QVector3D(0, 1, 0)), expectedUp, vectorBound);

    // The renderer's view matrix, the inverse of the world matrix, is the
    // lookAt matrix when the camera is a root.
    camera.updateWorldMatrix();
    COMPARE_MATRIX(camera.worldMatrix().inverted(), view, matrixTolerance);
}

void CameraTest::lookAtReplacesEarlierPlacement()
{
    Camera camera = worldCamera();
    camera.localMatrix().translate(100, 0, 0);
    camera.lookAt({0, 1, 1}, {0, 1, 2}, {0, 1, 0});
    camera.lookAt({0, 8, -16}, {0, 0, 0}, {0, 1, 0});

    QMatrix4x4 view;
    view.lookAt({0, 8, -16}, {0, 0, 0}, {0, 1, 0});
    COMPARE_MATRIX(camera.localMatrix(), view.inverted(), matrixTolerance);
}

void CameraTest::cameraFollowsItsParent()
{
    AbstractObject root(nullptr);
    AbstractObject carrier(&root);
    Camera camera = worldCamera(&carrier);
    camera.lookAt({0, 8, -16}, {0, 0, 0}, {0, 1, 0});
    const QVector3D eye(0, 8, -16);

    for (int frame = 1; frame <= 5; ++frame) {
        carrier.localMatrix().translate(1, 0, 0);
        root.updateWorldMatrix();
        COMPARE_VECTOR_CLOSER_THAN(camera.worldMatrix().map(QVector3D(0, 0, 0)), eye + QVector3D(frame, 0, 0),
                                   vectorBound);
        COMPARE_VECTOR_CLOSER_THAN(camera.worldMatrix().mapVector(QVector3D(0, 0, -1)), (-eye).normalized(),
                                   vectorBound);
    }
}

QTEST_GUILESS_MAIN(CameraTest)
#include "CameraTest.moc"
