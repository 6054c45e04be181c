#include "scene/FrameClock.h"
#include "scene/Input.h"
#include "scene/KeyboardControls.h"
#include "scene/KeyboardState.h"
#include "machines/Crane.h"
#include "support/Compare.h"
#include "support/WorldPlacement.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {

// One degree of joint motion per frame.
constexpr int frameMs = 20;

// Numbers to 1e-4 of their size: single precision for the sizes of the crane.
constexpr double numberTolerance = 1e-4;

// A unit vector in the ground plane, turned by the given angle about the
// vertical from +z (towards +x for positive angles).
QVector3D horizontal(double degrees)
{
    const double radians = qDegreesToRadians(degrees);
    return QVector3D(float(std::sin(radians)), 0.0f, float(std::cos(radians)));
}

// A crane under a plain root, driven by keys and 20 ms frames.
struct Rig
{
    AbstractObject root{nullptr};
    Crane crane{&root};
    KeyboardState keys;
    Input input;
    FrameClock clock;

    Rig() { root.updateWorldMatrix(); }

    void frame(int milliseconds = frameMs)
    {
        clock.advance(milliseconds);
        KeyboardControls::fillHeldKeys(keys, input.controls);
        root.animate(input, clock);
        root.updateWorldMatrix();
    }

    // A frame with one control asked for as far as a stick would, and no
    // key held.
    void frameAsking(Control control, float value, int milliseconds = frameMs)
    {
        clock.advance(milliseconds);
        input.controls.clear();
        input.controls.set(control, value);
        root.animate(input, clock);
        root.updateWorldMatrix();
    }

    // Holds the keys named by their letters for a number of frames, then
    // releases them.
    void hold(const QString &letters, int frames, int milliseconds = frameMs)
    {
        for (QChar letter : letters)
            keys.setPressed(letter.unicode());
        for (int i = 0; i < frames; ++i)
            frame(milliseconds);
        for (QChar letter : letters)
            keys.setReleased(letter.unicode());
    }

    // Runs a script such as "A*30 AD*1 W*5@250": keys, frame count and
    // optionally the frame length in milliseconds.
    void play(const QString &script)
    {
        for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList keysAndRest = step.split(QLatin1Char('*'));
            const QStringList framesAndMs = keysAndRest.at(1).split(QLatin1Char('@'));
            hold(keysAndRest.at(0), framesAndMs.at(0).toInt(),
                 framesAndMs.size() > 1 ? framesAndMs.at(1).toInt() : frameMs);
        }
    }
};

// Every local matrix under a node, in pre-order.
QVector<QMatrix4x4> localMatrices(const AbstractObject &node)
{
    QVector<QMatrix4x4> result = {node.localMatrix()};
    for (const AbstractObject *child : node.children())
        result += localMatrices(*child);
    return result;
}

// The crane's state that a control moves, and the rate at which the crane
// says it moves it.
float movedBy(const Crane &crane, Control control)
{
    switch (control) {
    case Control::BoomUp:
    case Control::BoomDown:
        return crane.boomAngle();
    case Control::JibUp:
    case Control::JibDown:
        return crane.jibAngle();
    case Control::SlewLeft:
    case Control::SlewRight:
        return crane.slew();
    case Control::SteerLeft:
    case Control::SteerRight:
        return crane.steering();
    case Control::Drive:
        return crane.location().z();
    default:
        return 0.0f;
    }
}

float rateOf(const Crane::Motion &motion, Control control)
{
    switch (control) {
    case Control::BoomUp:
    case Control::BoomDown:
        return motion.boom;
    case Control::JibUp:
    case Control::JibDown:
        return motion.jib;
    case Control::SlewLeft:
    case Control::SlewRight:
        return motion.slewing;
    case Control::SteerLeft:
    case Control::SteerRight:
        return motion.steering;
    case Control::Drive:
        return motion.driving;
    default:
        return 0.0f;
    }
}

} // namespace

Q_DECLARE_METATYPE(Control)

class CraneTest : public QObject
{
    Q_OBJECT

private slots:

    void hookHangsUnderTheJibAtRest();
    void partsFillTheirBoxes_data();
    void partsFillTheirBoxes();
    void rodsJoinTheJoints_data();
    void rodsJoinTheJoints();
    void wheelMountsSitAtTheAxleEnds_data();
    void wheelMountsSitAtTheAxleEnds();
    void headlightIsTheOnlyLight();
    void partsHaveTheirColours_data();
    void partsHaveTheirColours();
    void childrenComeInBuildOrder();
    void armKeysMoveTheHook_data();
    void armKeysMoveTheHook();
    void steeringIsLimited_data();
    void steeringIsLimited();
    void ratesScaleWithTheControlValue_data();
    void ratesScaleWithTheControlValue();
    void drivingAtPartValueTurnsAsFarAsItGoes_data();
    void drivingAtPartValueTurnsAsFarAsItGoes();
    void drivingStraightAhead();
    void drivingTurnsByTheSteeringAngle();
    void frameLeavesTheStateAlone_data();
    void frameLeavesTheStateAlone();
    void hookHangsStraightDownAfterAnyMotion();
    void longFramesNeverTurnTheWheelsPastStraight_data();
    void longFramesNeverTurnTheWheelsPastStraight();
    void jointsKeepTheirShapeOverLongUse();
    void destructionLeavesTheLoadAlone();
};

void CraneTest::hookHangsUnderTheJibAtRest()
{
    Rig rig;
    const float jibHeight = float(2.0 + 4.0 * std::cos(qDegreesToRadians(30.0)));

    COMPARE_VECTOR(rig.crane.hookPosition(), QVector3D(0, jibHeight - 4.2f, 3));
    COMPARE_VECTOR(rig.crane.hookPosition(), QVector3D(0, 1.2641f, 3));
    COMPARE_VECTOR(origin(*rig.crane.hook()), QVector3D(0, jibHeight - 4.0f, 3));
    COMPARE_VECTOR(origin(rig.crane.cable()), QVector3D(0, jibHeight, 3));
    COMPARE_VECTOR(axis(*rig.crane.hook(), 1), QVector3D(0, -1, 0));
    QCOMPARE(rig.crane.hookDisc().parent(), rig.crane.hook());

    // A frame without keys rebuilds the placement it already had.
    rig.frame();
    COMPARE_VECTOR(rig.crane.hookPosition(), QVector3D(0, jibHeight - 4.2f, 3));
}

void CraneTest::partsFillTheirBoxes_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QVector3D>("low");
    QTest::addColumn<QVector3D>("high");

    QTest::newRow("front frame") << "frontFrameBox" << QVector3D(-1, 0.5f, -1) << QVector3D(1, 1.5f, 1);
    QTest::newRow("rear frame") << "rearFrameBox" << QVector3D(-1, 0.5f, -5) << QVector3D(1, 1.5f, -1);
    QTest::newRow("turntable") << "turntableBox" << QVector3D(-0.75f, 1.5f, -3.75f) << QVector3D(0.75f, 2, -2.25f);
    QTest::newRow("cab") << "cabBox" << QVector3D(-0.75f, 1.5f, -0.75f) << QVector3D(0.75f, 3, 0.75f);
    QTest::newRow("hook disc") << "hookDisc" << QVector3D(-0.5f, 1.2641016f, 2.5f) << QVector3D(0.5f, 1.4641016f, 3.5f);
    // All six wheels stand on the ground outside the frames.
    QTest::newRow("wheel 0") << "wheel0" << QVector3D(1, 0, -0.5f) << QVector3D(1.2f, 1, 0.5f);
    QTest::newRow("wheel 1") << "wheel1" << QVector3D(-1.2f, 0, -0.5f) << QVector3D(-1, 1, 0.5f);
    QTest::newRow("wheel 2") << "wheel2" << QVector3D(1, 0, -3) << QVector3D(1.2f, 1, -2);
    QTest::newRow("wheel 3") << "wheel3" << QVector3D(-1.2f, 0, -3) << QVector3D(-1, 1, -2);
    QTest::newRow("wheel 4") << "wheel4" << QVector3D(1, 0, -4.5f) << QVector3D(1.2f, 1, -3.5f);
    QTest::newRow("wheel 5") << "wheel5" << QVector3D(-1.2f, 0, -4.5f) << QVector3D(-1, 1, -3.5f);
}

void CraneTest::partsFillTheirBoxes()
{
    QFETCH(QString, part);
    QFETCH(QVector3D, low);
    QFETCH(QVector3D, high);

    Rig rig;
    const Crane &c = rig.crane;
    QHash<QString, const AbstractObject *> parts = {
        {"frontFrameBox", &c.frontFrameBox()},
        {"rearFrameBox", &c.rearFrameBox()},
        {"turntableBox", &c.turntableBox()},
        {"cabBox", &c.cabBox()},
        {"hookDisc", &c.hookDisc()},
    };
    for (int i = 0; i < Crane::wheelCount; ++i)
        parts.insert(QStringLiteral("wheel%1").arg(i), &c.wheel(i));

    const Box box = worldBox(*parts.value(part));
    COMPARE_VECTOR(box.low, low);
    COMPARE_VECTOR(box.high, high);
}

void CraneTest::rodsJoinTheJoints_data()
{
    QTest::addColumn<QString>("rod");
    QTest::addColumn<float>("radius");
    QTest::addColumn<QVector3D>("from");
    QTest::addColumn<QVector3D>("to");

    const float jibHeight = float(2.0 + 4.0 * std::cos(qDegreesToRadians(30.0)));
    QTest::newRow("boom") << "boom" << 0.2f << QVector3D(0, 2, -3) << QVector3D(0, jibHeight, -1);
    QTest::newRow("jib") << "jib" << 0.2f << QVector3D(0, jibHeight, -1) << QVector3D(0, jibHeight, 3);
    QTest::newRow("cable") << "cable" << 0.05f << QVector3D(0, jibHeight, 3) << QVector3D(0, jibHeight - 4, 3);
}

void CraneTest::rodsJoinTheJoints()
{
    QFETCH(QString, rod);
    QFETCH(float, radius);
    QFETCH(QVector3D, from);
    QFETCH(QVector3D, to);

    Rig rig;
    const Cylinder &shape = rod == "boom"  ? rig.crane.boomRod()
                            : rod == "jib" ? rig.crane.jibRod()
                                           : rig.crane.cableRod();
    COMPARE_VECTOR(shape.worldMatrix().map(QVector3D(0, -1, 0)), from);
    COMPARE_VECTOR(shape.worldMatrix().map(QVector3D(0, 1, 0)), to);
    COMPARE_FLOAT(axis(shape, 0).length(), radius, numberTolerance);
    COMPARE_FLOAT(axis(shape, 2).length(), radius, numberTolerance);
}

void CraneTest::wheelMountsSitAtTheAxleEnds_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QVector3D>("expectedOrigin");

    QTest::newRow("0") << 0 << QVector3D(1, 0.5f, 0);
    QTest::newRow("1") << 1 << QVector3D(-1, 0.5f, 0);
    QTest::newRow("2") << 2 << QVector3D(1, 0.5f, -2.5f);
    QTest::newRow("3") << 3 << QVector3D(-1, 0.5f, -2.5f);
    QTest::newRow("4") << 4 << QVector3D(1, 0.5f, -4);
    QTest::newRow("5") << 5 << QVector3D(-1, 0.5f, -4);
}

void CraneTest::wheelMountsSitAtTheAxleEnds()
{
    QFETCH(int, index);
    QFETCH(QVector3D, expectedOrigin);

    Rig rig;
    const AbstractObject &mount = rig.crane.wheelMount(index);
    COMPARE_VECTOR(origin(mount), expectedOrigin);
    // The axle points away from the body; the x axis, which the front wheels
    // steer about, is vertical.
    const float side = index % 2 == 0 ? 1.0f : -1.0f;
    COMPARE_VECTOR(axis(mount, 1), QVector3D(side, 0, 0));
    COMPARE_VECTOR(axis(mount, 0), QVector3D(0, -side, 0));
}

void CraneTest::headlightIsTheOnlyLight()
{
    Rig rig;
    const Light &light = rig.crane.headlight();
    COMPARE_VECTOR(origin(light), QVector3D(0, 3.5f, 1));
    const float half = float(std::sqrt(0.5));
    COMPARE_VECTOR(axis(light, 2), QVector3D(0, -half, half));
    QCOMPARE(light.color(), QColor(255, 255, 255, 255));
    QCOMPARE(light.intensity(), 50.0f);
    QCOMPARE(light.aperture(), 45.0f);

    QVector<Light *> lights;
    rig.root.collectLights(lights);
    QCOMPARE(lights.size(), 1);
    QCOMPARE(lights.at(0), &light);
}

void CraneTest::partsHaveTheirColours_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QColor>("expected");

    const QColor yellow(196, 196, 0, 255);
    const QColor black(0, 0, 0, 255);
    for (const char *part : {"frontFrameBox", "rearFrameBox", "turntableBox", "cabBox", "boomRod", "jibRod"})
        QTest::newRow(part) << part << yellow;
    QTest::newRow("cableRod") << "cableRod" << black;
    QTest::newRow("hookDisc") << "hookDisc" << QColor(24, 24, 24, 255);
    for (int i = 0; i < Crane::wheelCount; ++i)
        QTest::addRow("wheel%d", i) << QStringLiteral("wheel%1").arg(i) << black;
}

void CraneTest::partsHaveTheirColours()
{
    QFETCH(QString, part);
    QFETCH(QColor, expected);

    AbstractObject root(nullptr);
    const Crane c(&root);
    QHash<QString, const Mesh *> meshes = {
        {"frontFrameBox", &c.frontFrameBox()},
        {"rearFrameBox", &c.rearFrameBox()},
        {"turntableBox", &c.turntableBox()},
        {"cabBox", &c.cabBox()},
        {"boomRod", &c.boomRod()},
        {"jibRod", &c.jibRod()},
        {"cableRod", &c.cableRod()},
        {"hookDisc", &c.hookDisc()},
    };
    for (int i = 0; i < Crane::wheelCount; ++i)
        meshes.insert(QStringLiteral("wheel%1").arg(i), &c.wheel(i));
    QCOMPARE(meshes.value(part)->color(), expected);
}

void CraneTest::childrenComeInBuildOrder()
{
    AbstractObject root(nullptr);
    const Crane c(&root);

    using Nodes = QVector<const AbstractObject *>;
    const auto children = [](const AbstractObject &node) {
        return Nodes(node.children().cbegin(), node.children().cend());
    };
    QCOMPARE(children(c), Nodes({&c.frontFrame()}));
    QCOMPARE(children(c.frontFrame()),
             Nodes({&c.rearFrame(), &c.cab(), &c.frontFrameBox(), &c.wheelMount(0), &c.wheelMount(1)}));
    QCOMPARE(children(c.rearFrame()), Nodes({&c.turntable(), &c.rearFrameBox(), &c.wheelMount(2),
                                             &c.wheelMount(3), &c.wheelMount(4), &c.wheelMount(5)}));
    QCOMPARE(children(c.turntable()), Nodes({&c.boom(), &c.turntableBox()}));
    QCOMPARE(children(c.cab()), Nodes({&c.cabBox(), &c.headlight()}));
    QCOMPARE(children(c.boom()), Nodes({&c.jib(), &c.boomRod()}));
    QCOMPARE(children(c.jib()), Nodes({&c.cable(), &c.jibRod()}));
    QCOMPARE(children(c.cable()), Nodes({c.hook(), &c.cableRod()}));
    QCOMPARE(children(*c.hook()), Nodes({&c.hookDisc()}));
    for (int i = 0; i < Crane::wheelCount; ++i)
        QCOMPARE(children(c.wheelMount(i)), Nodes({&c.wheel(i)}));
}

void CraneTest::armKeysMoveTheHook_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QVector3D>("expected");

    QTest::newRow("F 0.2 s: boom at 40") << "F*10" << QVector3D(0, 0.169585f, 3.510381f);
    QTest::newRow("R 0.2 s: boom at 20") << "R*10" << QVector3D(0, 2.253363f, 2.307312f);
    QTest::newRow("T 0.2 s: jib at 50") << "T*10" << QVector3D(0, 1.958694f, 2.939231f);
    QTest::newRow("G 0.2 s: jib at 70") << "G*10" << QVector3D(0, 0.569509f, 2.939231f);
    QTest::newRow("F and T: boom at 40, jib at 50") << "F*10 T*10" << QVector3D(0, 0.864178f, 3.571150f);
    QTest::newRow("R and F together") << "RF*10" << QVector3D(0, 1.264102f, 3);
    QTest::newRow("Q 1 s: slewed left by 50") << "Q*50" << QVector3D(4.596267f, 1.264102f, 0.856726f);
    QTest::newRow("E 0.2 s: slewed right by 10") << "E*10" << QVector3D(-1.041889f, 1.264102f, 2.908847f);
    QTest::newRow("Q and E together") << "QE*20" << QVector3D(0, 1.264102f, 3);
    QTest::newRow("Q and back with E") << "Q*30 E*30" << QVector3D(0, 1.264102f, 3);
}

void CraneTest::armKeysMoveTheHook()
{
    QFETCH(QString, script);
    QFETCH(QVector3D, expected);

    Rig rig;
    rig.play(script);
    COMPARE_VECTOR(rig.crane.hookPosition(), expected);
    COMPARE_VECTOR(axis(*rig.crane.hook(), 1), QVector3D(0, -1, 0));
    // The arm moves alone: the crane itself stays where it is.
    QCOMPARE(rig.crane.location(), QVector3D(0, 0, 0));
    QCOMPARE(rig.crane.heading(), 0.0f);
}

void CraneTest::steeringIsLimited_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<float>("expected");

    QTest::newRow("A until the limit") << "A*30" << 30.0f;
    QTest::newRow("A held on") << "A*60" << 30.0f;
    QTest::newRow("D held on") << "D*60" << -30.0f;
    QTest::newRow("A then D") << "A*20 D*5" << 15.0f;
    QTest::newRow("A and D together") << "A*10 AD*20" << 10.0f;
    // At the limit only D acts, so steering falls back below it.
    QTest::newRow("A and D at the upper limit") << "A*30 AD*1" << 29.0f;
    QTest::newRow("A and D stay at the lower limit") << "D*30 AD*5" << -30.0f;
    // The limit is tested before the step: a long frame overshoots it.
    QTest::newRow("long frames overshoot") << "A*5@250" << 37.5f;
    QTest::newRow("long frames overshoot down") << "D*5@250" << -37.5f;
}

void CraneTest::steeringIsLimited()
{
    QFETCH(QString, script);
    QFETCH(float, expected);

    Rig rig;
    rig.play(script);
    COMPARE_FLOAT(rig.crane.steering(), expected, numberTolerance);

    // Both front wheels turn by the steering angle about the vertical:
    // towards +x for a positive angle.
    const QVector3D axle(float(std::cos(qDegreesToRadians(double(expected)))), 0,
                         -float(std::sin(qDegreesToRadians(double(expected)))));
    COMPARE_VECTOR(axis(rig.crane.wheelMount(0), 1), axle);
    COMPARE_VECTOR(axis(rig.crane.wheelMount(1), 1), -axle);
    // The rear wheels never steer.
    COMPARE_VECTOR(axis(rig.crane.wheelMount(2), 1), QVector3D(1, 0, 0));
    QCOMPARE(rig.crane.heading(), 0.0f);
}

// A control asked for in full moves at the rate of a held key: 50 degrees a
// second for the joints, the turntable and the steering, 2.5 units a second
// for driving; half as far asked, half as fast. Ten 20 ms frames: 0.2 s.
void CraneTest::ratesScaleWithTheControlValue_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<float>("value");
    // How far the control's state moves in 0.2 s, and the rate per second
    // that the crane says it moves at.
    QTest::addColumn<float>("change");
    QTest::addColumn<float>("rate");

    const struct
    {
        const char *name;
        Control control;
        float fullChange;
        float fullRate;
    } controls[] = {
        {"boom up", Control::BoomUp, -10.0f, -50.0f},
        {"boom down", Control::BoomDown, 10.0f, 50.0f},
        {"jib up", Control::JibUp, -10.0f, -50.0f},
        {"jib down", Control::JibDown, 10.0f, 50.0f},
        {"slew left", Control::SlewLeft, 10.0f, 50.0f},
        {"slew right", Control::SlewRight, -10.0f, -50.0f},
        {"steer left", Control::SteerLeft, 10.0f, 50.0f},
        {"steer right", Control::SteerRight, -10.0f, -50.0f},
        {"drive", Control::Drive, 0.5f, 2.5f},
    };
    for (const auto &c : controls) {
        QTest::addRow("%s, full", c.name) << c.control << 1.0f << c.fullChange << c.fullRate;
        QTest::addRow("%s, half", c.name) << c.control << 0.5f << c.fullChange / 2 << c.fullRate / 2;
        QTest::addRow("%s, not at all", c.name) << c.control << 0.0f << 0.0f << 0.0f;
    }
}

void CraneTest::ratesScaleWithTheControlValue()
{
    QFETCH(Control, control);
    QFETCH(float, value);
    QFETCH(float, change);
    QFETCH(float, rate);

    Rig rig;
    const float start = movedBy(rig.crane, control);
    for (int i = 0; i < 10; ++i)
        rig.frameAsking(control, value);
    // A 20 ms frame turns a joint by exactly 1 degree at full value, and
    // by exactly half that at half; driving adds 0.05 units a frame, which
    // single precision cannot hold exactly.
    const float tolerance = control == Control::Drive ? 1e-6f : 0.0f;
    const float moved = movedBy(rig.crane, control) - start;
    QVERIFY2(qAbs(moved - change) <= tolerance,
             qPrintable(QStringLiteral("moved by %1, expected %2").arg(double(moved)).arg(double(change))));
    QCOMPARE(rateOf(rig.crane.motion(), control), rate);
    // Nothing steered while driving: the crane keeps its heading.
    QCOMPARE(rig.crane.heading(), 0.0f);
}

// Driving at part value covers that part of the way, and the crane turns by
// that part of what the wheels give up; the rear frame settles back by the
// frame's time whatever the speed. With the wheels at 30 degrees, a full
// 20 ms step of 1 degree turns the crane by 1 x 30 x 0.05 = 1.5 degrees.
void CraneTest::drivingAtPartValueTurnsAsFarAsItGoes_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<double>("heading");

    QTest::newRow("full") << 1.0f << 1.5;
    QTest::newRow("half") << 0.5f << 0.75;
    QTest::newRow("a quarter") << 0.25f << 0.375;
}

void CraneTest::drivingAtPartValueTurnsAsFarAsItGoes()
{
    QFETCH(float, value);
    QFETCH(double, heading);

    Rig rig;
    rig.hold("A", 30);
    QCOMPARE(rig.crane.steering(), 30.0f);

    rig.frameAsking(Control::Drive, value);
    COMPARE_FLOAT(rig.crane.heading(), heading, numberTolerance);
    COMPARE_FLOAT(rig.crane.steering(), 30.0 - heading, numberTolerance);
    COMPARE_FLOAT(rig.crane.articulation(), 1.5 * heading * std::pow(0.25, 0.02), numberTolerance);
    COMPARE_VECTOR(rig.crane.location(), horizontal(heading) * (0.05f * value));
}

void CraneTest::drivingStraightAhead()
{
    Rig rig;
    rig.hold("W", 100);

    COMPARE_VECTOR(rig.crane.location(), QVector3D(0, 0, 5));
    QCOMPARE(rig.crane.heading(), 0.0f);
    QCOMPARE(rig.crane.articulation(), 0.0f);
    COMPARE_VECTOR(origin(rig.crane), QVector3D(0, 0, 5));
    COMPARE_VECTOR(rig.crane.hookPosition(), QVector3D(0, 1.264102f, 8));

    // No momentum: the crane stops as soon as W is released.
    rig.hold("", 10);
    COMPARE_VECTOR(rig.crane.location(), QVector3D(0, 0, 5));
}

void CraneTest::drivingTurnsByTheSteeringAngle()
{
    Rig rig;
    rig.hold("A", 30);
    QCOMPARE(rig.crane.steering(), 30.0f);

    rig.hold("W", 1);
    COMPARE_FLOAT(rig.crane.heading(), 1.5, numberTolerance);
    COMPARE_FLOAT(rig.crane.steering(), 28.5, numberTolerance);
    COMPARE_FLOAT(rig.crane.articulation(), 2.25 * std::pow(0.25, 0.02), numberTolerance);
    COMPARE_VECTOR(rig.crane.location(), horizontal(1.5) * 0.05f);
    // The crane turns, its rear frame swings the other way.
    COMPARE_VECTOR(axis(rig.crane, 2), horizontal(1.5));
    COMPARE_VECTOR(axis(rig.crane.rearFrame(), 2),
                   horizontal(double(rig.crane.heading()) - double(rig.crane.articulation())));

    // The crane turns by what the wheels give up, so the wheels keep their
    // direction in the world while they straighten.
    const QVector3D frontAxle = axis(rig.crane.wheelMount(0), 1);
    COMPARE_VECTOR(frontAxle, horizontal(30 + 90));
    for (int frame = 0; frame < 500; ++frame) {
        rig.hold("W", 1);
        COMPARE_FLOAT(double(rig.crane.heading()) + double(rig.crane.steering()), 30.0, numberTolerance);
        COMPARE_VECTOR(axis(rig.crane.wheelMount(0), 1), frontAxle);
        COMPARE_VECTOR(axis(rig.crane.wheelMount(1), 1), -frontAxle);
    }
    QVERIFY2(rig.crane.steering() < 1e-3f, qPrintable(QString::number(rig.crane.steering())));
    QVERIFY2(rig.crane.articulation() < 1e-2f, qPrintable(QString::number(rig.crane.articulation())));
    COMPARE_VECTOR(axis(rig.crane.rearFrame(), 2), horizontal(30));
    // Placed at its location, then turned about its own origin.
    COMPARE_VECTOR_SCALED(origin(rig.crane), rig.crane.location(), rig.crane.location().length(), QString());
    QVERIFY(rig.crane.location().x() > 1.0f);

    // A standing crane keeps its bend.
    rig.play("A*20");
    rig.play("W*10");
    const float bend = rig.crane.articulation();
    QVERIFY(bend > 1.0f);
    rig.play("QRT*10");
    QCOMPARE(rig.crane.articulation(), bend);
}

void CraneTest::frameLeavesTheStateAlone_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("milliseconds");

    QTest::newRow("no key held") << "" << frameMs;
    QTest::newRow("every key held for no time") << "RFTGQEADW" << 0;
}

void CraneTest::frameLeavesTheStateAlone()
{
    QFETCH(QString, keys);
    QFETCH(int, milliseconds);

    Rig rig;
    rig.play("A*10 W*10 R*5 T*5 Q*5 D*3");
    const QVector<QMatrix4x4> before = localMatrices(rig.crane);
    const float steering = rig.crane.steering();
    const float articulation = rig.crane.articulation();
    const float heading = rig.crane.heading();
    const QVector3D location = rig.crane.location();
    QVERIFY(steering != 0 && articulation != 0 && heading != 0);

    rig.hold(keys, 3, milliseconds);

    QCOMPARE(rig.crane.steering(), steering);
    QCOMPARE(rig.crane.articulation(), articulation);
    QCOMPARE(rig.crane.heading(), heading);
    QCOMPARE(rig.crane.location(), location);
    const QVector<QMatrix4x4> after = localMatrices(rig.crane);
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i)
        QVERIFY2(after.at(i) == before.at(i), qPrintable(QStringLiteral("node %1 in pre-order moved").arg(i)));
}

// The three arm joints always add up to 180 degrees, whatever the keys do.
void CraneTest::hookHangsStraightDownAfterAnyMotion()
{
    Rig rig;
    AbstractObject *const hook = rig.crane.hook();
    QRandomGenerator random(20240611);
    const int letters[] = {Qt::Key_R, Qt::Key_F, Qt::Key_T, Qt::Key_G, Qt::Key_Q,
                           Qt::Key_E, Qt::Key_A, Qt::Key_D, Qt::Key_W};

    for (int frame = 0; frame < 3000; ++frame) {
        // Keys change now and then, as a driver's would.
        if (random.bounded(4) == 0) {
            for (int key : letters) {
                if (random.bounded(3) == 0)
                    rig.keys.setPressed(key);
                else
                    rig.keys.setReleased(key);
            }
        }
        const int milliseconds = random.bounded(41);
        rig.frame(milliseconds);

        const QString where = QStringLiteral(" after frame %1").arg(frame);
        const QVector3D joint = origin(rig.crane.cable());
        const float reach = joint.length();
        COMPARE_VECTOR_SCALED(axis(*hook, 1), QVector3D(0, -1, 0), 1.0f, where);
        COMPARE_VECTOR_SCALED(rig.crane.hookPosition(), joint - QVector3D(0, 4.2f, 0), reach, where);
        COMPARE_VECTOR_SCALED(origin(*hook), joint - QVector3D(0, 4.0f, 0), reach, where);
        QVERIFY2(std::abs(rig.crane.steering()) <= 30.0f + 0.05f * float(milliseconds),
                 qPrintable(QString::number(rig.crane.steering()) + where));
        QCOMPARE(rig.crane.location().y(), 0.0f);
        COMPARE_VECTOR_SCALED(origin(rig.crane), rig.crane.location(), reach, where);
        COMPARE_VECTOR_SCALED(axis(rig.crane, 2), horizontal(double(rig.crane.heading())), 1.0f, where);
        QCOMPARE(rig.crane.hook(), hook);
    }
}

void CraneTest::longFramesNeverTurnTheWheelsPastStraight_data()
{
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("0.4 s") << 400;
    QTest::newRow("1 s") << 1000;
    QTest::newRow("2 s") << 2000;
}

// A stalled frame with W held straightens the wheels fully and turns the
// crane by all they had: the steering never swings to the other side, nor
// grows from one long frame to the next.
void CraneTest::longFramesNeverTurnTheWheelsPastStraight()
{
    QFETCH(int, milliseconds);

    Rig rig;
    for (int turn = 1; turn <= 3; ++turn) {
        rig.hold("A", 30);
        QCOMPARE(rig.crane.steering(), 30.0f);
        rig.hold("W", 1, milliseconds);
        COMPARE_FLOAT(rig.crane.steering(), 0.0, numberTolerance);
        COMPARE_FLOAT(rig.crane.heading(), 30.0 * turn, numberTolerance);
        COMPARE_VECTOR(axis(rig.crane.wheelMount(0), 1), horizontal(30.0 * turn + 90));
    }
}

// Hours of working the arm and steering leave every joint as rigid as it was
// built: the rods keep their lengths and the hook its 4.2 under the jib.
void CraneTest::jointsKeepTheirShapeOverLongUse()
{
    Rig rig;
    rig.keys.setPressed(Qt::Key_Q);
    rig.keys.setPressed(Qt::Key_F);
    rig.keys.setPressed(Qt::Key_T);
    for (int frame = 0; frame < 200000; ++frame) {
        rig.keys.setPressed(frame % 2 ? Qt::Key_A : Qt::Key_D);
        rig.keys.setReleased(frame % 2 ? Qt::Key_D : Qt::Key_A);
        rig.frame(17);
    }
    const AbstractObject *joints[] = {&rig.crane.turntable(), &rig.crane.boom(), &rig.crane.jib(),
                                      &rig.crane.cable(), &rig.crane.wheelMount(0), &rig.crane.wheelMount(1)};
    for (const AbstractObject *joint : joints) {
        for (int column = 0; column < 3; ++column) {
            const float length = joint->localMatrix().column(column).toVector3D().length();
            QVERIFY2(std::abs(length - 1.0f) < 1e-6f,
                     qPrintable(QStringLiteral("axis %1 of a joint is %2 long").arg(column).arg(length, 0, 'g', 9)));
        }
    }
    const QVector3D joint = origin(rig.crane.cable());
    COMPARE_VECTOR(rig.crane.hookPosition() - joint, QVector3D(0, -4.2f, 0));
    COMPARE_VECTOR(axis(*rig.crane.hook(), 1), QVector3D(0, -1, 0));
}

// The crane goes before the world's other members, possibly with a car still
// hanging from its hook; the car must come out of it untouched. Run under
// valgrind or a sanitizer, this also shows that the wheels and their mounts
// are freed exactly once.
void CraneTest::destructionLeavesTheLoadAlone()
{
    AbstractObject root(nullptr);
    AbstractObject load(nullptr);
    AbstractObject cargo(&load);
    {
        auto crane = std::make_unique<Crane>(&root);
        load.setParent(crane->hook());
        load.localMatrix().translate(0, 1.7f, 0);
    }
    QCOMPARE(load.children(), QVector<AbstractObject *>({&cargo}));
    QCOMPARE(cargo.parent(), &load);
    QCOMPARE(load.localMatrix().column(3).toVector3D(), QVector3D(0, 1.7f, 0));
}

QTEST_GUILESS_MAIN(CraneTest)
#include "CraneTest.moc"
