#include "scene/FrameClock.h"
#include "scene/Input.h"
#include "scene/OrbitCamera.h"
#include "support/Compare.h"

#include <QTest>
#include <QtMath>

#include <cmath>

namespace {

// A camera of the test's own, started where the yard's overview starts: 30
// from the yard's middle, seen from (20, 20, 10), that is 63.43 degrees
// round from +z and 41.81 up. Its limits are its own too (the yard's
// cameras are held to theirs by what they show, in SceneTest): from 10
// degrees up to straight down, 5 to 50 away, the target within 20 of where
// it started.
const QVector3D startEye(20, 20, 10);
const QVector3D startCentre(0, 0, 0);
const QVector3D up(0, 1, 0);
constexpr OrbitCamera::Limits limits{10.0f, 90.0f, 5.0f, 50.0f, 20.0f};

bool fuzzyEqual(const QVector3D &a, const QVector3D &b, float tolerance)
{
    return (a - b).length() <= tolerance;
}

QVector3D eyeOf(const OrbitCamera &camera)
{
    const QVector4D origin = camera.localMatrix().column(3);
    return QVector3D(origin.x(), origin.y(), origin.z());
}

// Where the camera looks: its -z axis.
QVector3D viewOf(const OrbitCamera &camera)
{
    const QVector4D z = camera.localMatrix().column(2);
    return -QVector3D(z.x(), z.y(), z.z()).normalized();
}

struct Rig
{
    AbstractObject root{nullptr};
    OrbitCamera camera;
    Input input;
    FrameClock clock;

    explicit Rig(const OrbitCamera::Limits &cameraLimits = limits)
        : camera(&root, 800, 600, 45.0f, 0.01f, 100.0f, cameraLimits)
    {
        camera.setStart(startEye, startCentre, up);
        camera.setControlled(true);
    }

    void frame(int milliseconds = 20)
    {
        clock.advance(milliseconds);
        root.animate(input, clock);
        input.camera.endFrame();
    }

    // A key gives the whole value, a stick part of it.
    void hold(Control control, int frames, int milliseconds = 20, float value = 1.0f)
    {
        input.controls.set(control, value);
        for (int i = 0; i < frames; ++i)
            frame(milliseconds);
        input.controls.set(control, 0.0f);
    }
};

} // namespace

Q_DECLARE_METATYPE(Control)
Q_DECLARE_METATYPE(OrbitCamera::Limits)

// The overview and the chase camera as the player moves them.
class OrbitCameraTest : public QObject
{
    Q_OBJECT

private slots:
    void startsWhereItWasPlaced();
    void keysMoveAtTheirRate_data();
    void keysMoveAtTheirRate();
    void ratesScaleWithTheControlValue_data();
    void ratesScaleWithTheControlValue();
    void dragTurnsTheYardUnderTheMouse();
    void staysWithinItsLimits_data();
    void staysWithinItsLimits();
    void straightDownHasAnUp();
    void panMovesTheTargetAlongTheGround();
    void homeGivesBackTheStartExactly();
    void nothingMovesWithoutMotionOrControl();
};

void OrbitCameraTest::startsWhereItWasPlaced()
{
    Rig rig;
    Camera plain(nullptr, 800, 600, 45.0f, 0.01f, 100.0f);
    plain.lookAt(startEye, startCentre, up);
    QVERIFY(sameBits(rig.camera.localMatrix(), plain.localMatrix()));
    QVERIFY(rig.camera.isAtStart());
    QVERIFY(qAbs(rig.camera.distance() - 30.0f) < 1e-4f);
    QVERIFY2(qAbs(rig.camera.elevation() - 41.8103f) < 1e-3f, qPrintable(QString::number(rig.camera.elevation())));
    QVERIFY2(qAbs(rig.camera.azimuth() - 63.4349f) < 1e-3f, qPrintable(QString::number(rig.camera.azimuth())));
}

void OrbitCameraTest::keysMoveAtTheirRate_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QVector3D>("eye");

    // 60 degrees a second, round at the start's 22.36 from the vertical
    // through the target and 20 up: half a second turns 30 degrees, to
    // 93.43 degrees round.
    QTest::newRow("right") << Control::OrbitRight << 25 << QVector3D(22.3205f, 20.0f, -1.3397f);
    QTest::newRow("left") << Control::OrbitLeft << 25 << QVector3D(12.3205f, 20.0f, 18.6603f);
    // 0.24 s up: 14.4 degrees, to 56.21 above the target.
    QTest::newRow("up") << Control::OrbitUp << 12 << QVector3D(14.9230f, 24.9325f, 7.4615f);
    // Twice as close in a second; the square root of two as far in half a
    // second, to 42.43; no further than 50, 5/3 of the start's 30.
    QTest::newRow("in") << Control::ZoomIn << 50 << QVector3D(10.0f, 10.0f, 5.0f);
    QTest::newRow("out") << Control::ZoomOut << 25 << QVector3D(28.2843f, 28.2843f, 14.1421f);
    QTest::newRow("out to the limit") << Control::ZoomOut << 100 << QVector3D(33.3333f, 33.3333f, 16.6667f);
}

void OrbitCameraTest::keysMoveAtTheirRate()
{
    QFETCH(Control, control);
    QFETCH(int, frames);
    QFETCH(QVector3D, eye);
    Rig rig;
    rig.hold(control, frames);
    QVERIFY2(fuzzyEqual(eyeOf(rig.camera), eye, 2e-3f),
             qPrintable(QStringLiteral("eye at %1, expected %2").arg(describe(eyeOf(rig.camera)), describe(eye))));
    // Still looking at the target.
    QVERIFY(fuzzyEqual(viewOf(rig.camera), (startCentre - eye).normalized(), 1e-4f));
    QVERIFY(!rig.camera.isAtStart());
}

// Half a second at 60 degrees a second turns the camera by 30 degrees from
// the start's 63.43 round and 41.81 up; the zoom halves or doubles the
// distance of 30 in a second, so half a second takes it to 30 / sqrt(2) or
// 30 x sqrt(2). Half the value, half the rate: 15 degrees, and 30 / 2^(1/4)
// or 30 x 2^(1/4).
void OrbitCameraTest::ratesScaleWithTheControlValue_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("azimuth");
    QTest::addColumn<float>("elevation");
    QTest::addColumn<float>("distance");

    QTest::newRow("right, full") << Control::OrbitRight << 1.0f << 93.4349f << 41.8103f << 30.0f;
    QTest::newRow("right, half") << Control::OrbitRight << 0.5f << 78.4349f << 41.8103f << 30.0f;
    QTest::newRow("left, full") << Control::OrbitLeft << 1.0f << 33.4349f << 41.8103f << 30.0f;
    QTest::newRow("left, half") << Control::OrbitLeft << 0.5f << 48.4349f << 41.8103f << 30.0f;
    QTest::newRow("up, full") << Control::OrbitUp << 1.0f << 63.4349f << 71.8103f << 30.0f;
    QTest::newRow("up, half") << Control::OrbitUp << 0.5f << 63.4349f << 56.8103f << 30.0f;
    QTest::newRow("down, full") << Control::OrbitDown << 1.0f << 63.4349f << 11.8103f << 30.0f;
    QTest::newRow("down, half") << Control::OrbitDown << 0.5f << 63.4349f << 26.8103f << 30.0f;
    QTest::newRow("in, full") << Control::ZoomIn << 1.0f << 63.4349f << 41.8103f << 21.2132f;
    QTest::newRow("in, half") << Control::ZoomIn << 0.5f << 63.4349f << 41.8103f << 25.2269f;
    QTest::newRow("out, full") << Control::ZoomOut << 1.0f << 63.4349f << 41.8103f << 42.4264f;
    QTest::newRow("out, half") << Control::ZoomOut << 0.5f << 63.4349f << 41.8103f << 35.6762f;
    QTest::newRow("right, not at all") << Control::OrbitRight << 0.0f << 63.4349f << 41.8103f << 30.0f;
    QTest::newRow("in, not at all") << Control::ZoomIn << 0.0f << 63.4349f << 41.8103f << 30.0f;
}

void OrbitCameraTest::ratesScaleWithTheControlValue()
{
    QFETCH(Control, control);
    QFETCH(float, value);
    QFETCH(float, azimuth);
    QFETCH(float, elevation);
    QFETCH(float, distance);

    Rig rig;
    rig.hold(control, 25, 20, value);
    const QString seen = QStringLiteral("round %1, up %2, at %3")
                             .arg(double(rig.camera.azimuth()))
                             .arg(double(rig.camera.elevation()))
                             .arg(double(rig.camera.distance()));
    QVERIFY2(qAbs(rig.camera.azimuth() - azimuth) < 1e-3f, qPrintable(seen));
    QVERIFY2(qAbs(rig.camera.elevation() - elevation) < 1e-3f, qPrintable(seen));
    QVERIFY2(qAbs(rig.camera.distance() - distance) < 1e-3f, qPrintable(seen));
    // Asked for not at all, it has not moved a bit.
    QCOMPARE(rig.camera.isAtStart(), value == 0.0f);
}

// A drag to the right over a tenth of the view's height turns the yard 18
// degrees to the right under the mouse: the camera goes 18 degrees the
// other way round. A drag down raises the camera.
void OrbitCameraTest::dragTurnsTheYardUnderTheMouse()
{
    Rig rig;
    rig.input.camera.drag(0.1f, 0.0f);
    rig.frame();
    QVERIFY2(qAbs(rig.camera.azimuth() - (63.4349f - 18.0f)) < 1e-3f, qPrintable(QString::number(rig.camera.azimuth())));
    rig.input.camera.drag(0.0f, -0.05f);
    rig.frame();
    QVERIFY2(qAbs(rig.camera.elevation() - (41.8103f + 9.0f)) < 1e-3f,
             qPrintable(QString::number(rig.camera.elevation())));
    QVERIFY(qAbs(rig.camera.distance() - 30.0f) < 1e-4f);
}

void OrbitCameraTest::staysWithinItsLimits_data()
{
    QTest::addColumn<OrbitCamera::Limits>("cameraLimits");
    // Each holds the start (41.81 degrees up, 30 away) within it.
    QTest::newRow("the test's camera") << limits;
    QTest::newRow("narrow") << OrbitCamera::Limits{30.0f, 60.0f, 20.0f, 35.0f, 3.0f};
    QTest::newRow("target kept in place") << OrbitCamera::Limits{5.0f, 85.0f, 4.0f, 40.0f, 0.0f};
}

// Dragged, wheeled and moved far past every limit, the camera stops at
// each: it looks down at the target by the lowest and the highest angle, is
// as near and as far as allowed, and its target as far from the start as
// allowed, on the ground. However far round, the azimuth stays within half
// a turn.
void OrbitCameraTest::staysWithinItsLimits()
{
    QFETCH(OrbitCamera::Limits, cameraLimits);
    Rig rig(cameraLimits);
    const auto downward = [&rig] {
        return float(qRadiansToDegrees(std::asin(double(-viewOf(rig.camera).y()))));
    };
    const auto away = [&rig] { return (eyeOf(rig.camera) - rig.camera.target()).length(); };

    rig.input.camera.drag(0.0f, -5.0f);
    rig.frame();
    QCOMPARE(rig.camera.elevation(), cameraLimits.maxElevation);
    QVERIFY2(qAbs(downward() - cameraLimits.maxElevation) < 1e-2f, qPrintable(QString::number(downward())));
    QVERIFY(rig.camera.localMatrix().determinant() > 0.5);
    rig.input.camera.drag(0.0f, 5.0f);
    rig.frame();
    QCOMPARE(rig.camera.elevation(), cameraLimits.minElevation);
    QVERIFY2(qAbs(downward() - cameraLimits.minElevation) < 1e-2f, qPrintable(QString::number(downward())));

    rig.input.camera.wheel(100.0f);
    rig.frame();
    QCOMPARE(rig.camera.distance(), cameraLimits.minDistance);
    QVERIFY2(qAbs(away() - cameraLimits.minDistance) < 1e-3f, qPrintable(QString::number(away())));
    rig.input.camera.wheel(-100.0f);
    rig.frame();
    QCOMPARE(rig.camera.distance(), cameraLimits.maxDistance);
    QVERIFY2(qAbs(away() - cameraLimits.maxDistance) < 1e-3f, qPrintable(QString::number(away())));

    for (const QPointF &pan : {QPointF(0, 40), QPointF(-40, 0), QPointF(30, -30)}) {
        rig.input.camera.pan(float(pan.x()), float(pan.y()));
        rig.frame();
        const QVector3D target = rig.camera.target();
        QVERIFY2(qAbs((target - startCentre).length() - cameraLimits.panRange) < 1e-3f, qPrintable(describe(target)));
        QCOMPARE(target.y(), startCentre.y());
        QVERIFY(fuzzyEqual(viewOf(rig.camera), (target - eyeOf(rig.camera)).normalized(), 1e-4f));
    }

    rig.input.camera.drag(40.0f, 0.0f);
    rig.frame();
    QVERIFY(rig.camera.azimuth() >= -180.0f && rig.camera.azimuth() < 180.0f);
}

// Straight down is still a proper placement.
void OrbitCameraTest::straightDownHasAnUp()
{
    Rig rig;
    rig.input.camera.drag(0.0f, -5.0f);
    rig.frame();
    QCOMPARE(rig.camera.elevation(), 90.0f);
    QVERIFY(fuzzyEqual(viewOf(rig.camera), QVector3D(0, -1, 0), 1e-5f));
    QVERIFY(fuzzyEqual(eyeOf(rig.camera), QVector3D(0, 30, 0), 1e-3f));
    QVERIFY(rig.camera.localMatrix().determinant() > 0.5);
}

void OrbitCameraTest::panMovesTheTargetAlongTheGround()
{
    Rig rig;
    rig.input.camera.drag(0.0f, -5.0f);
    rig.frame();
    // Looking straight down from 30, the camera's right is
    // (cos 63.43, 0, -sin 63.43) and the view's height shows
    // 2 * 30 * tan 22.5 = 24.85 of the ground: a drag to the left over a
    // tenth of it moves the target 2.49 to the right.
    rig.input.camera.pan(-0.1f, 0.0f);
    rig.frame();
    const QVector3D moved = rig.camera.target();
    QVERIFY2(fuzzyEqual(moved, QVector3D(1.1114f, 0.0f, -2.2228f), 1e-3f), qPrintable(describe(moved)));
    // Never further than 20 from where it started.
    rig.input.camera.pan(0.0f, 40.0f);
    rig.frame();
    QVERIFY2(qAbs(rig.camera.target().length() - 20.0f) < 1e-3f, qPrintable(describe(rig.camera.target())));
    QCOMPARE(rig.camera.target().y(), 0.0f);
}

void OrbitCameraTest::homeGivesBackTheStartExactly()
{
    Rig rig;
    const QMatrix4x4 start = rig.camera.localMatrix();
    rig.hold(Control::OrbitRight, 17);
    rig.hold(Control::ZoomIn, 9);
    rig.input.camera.pan(0.3f, -0.2f);
    rig.input.camera.drag(0.2f, 0.4f);
    rig.frame();
    QVERIFY(!sameBits(rig.camera.localMatrix(), start));
    rig.input.camera.home();
    rig.frame();
    QVERIFY(rig.camera.isAtStart());
    QVERIFY2(sameBits(rig.camera.localMatrix(), start), "Home is not the start placement to the last bit");
    QCOMPARE(rig.camera.target(), startCentre);
}

// A held button without motion, or motion while another camera is the
// active one, leaves the placement as it was, to the last bit.
void OrbitCameraTest::nothingMovesWithoutMotionOrControl()
{
    Rig rig;
    const QMatrix4x4 start = rig.camera.localMatrix();
    for (int i = 0; i < 50; ++i)
        rig.frame();
    QVERIFY(sameBits(rig.camera.localMatrix(), start));
    QVERIFY(rig.camera.isAtStart());

    rig.camera.setControlled(false);
    rig.input.camera.drag(0.3f, 0.3f);
    rig.input.camera.wheel(3.0f);
    rig.hold(Control::OrbitUp, 10);
    QVERIFY(sameBits(rig.camera.localMatrix(), start));
}

QTEST_GUILESS_MAIN(OrbitCameraTest)
#include "OrbitCameraTest.moc"
