#include "scene/FrameClock.h"
#include "scene/Input.h"
#include "machines/Compactor.h"
#include "support/Compare.h"
#include "support/WorldPlacement.h"

#include <QtTest>
#include <memory>

namespace {

// Matrices to 1e-4 in every element, single precision for the sizes of the
// press; numbers to 1e-5 of their size.
constexpr float matrixTolerance = 1e-4f;
constexpr double numberTolerance = 1e-5;

// The stroke runs from 1 to 3 and back, turning on the first step past an
// end. A step is at most 0.1 s, 0.075 of the stroke, so it never goes
// further past an end than that: at most to 3.075, where the object is
// squeezed to 1 - 3.075 / 3.5 of its length and the plates' inner faces
// are still 0.05 apart, and back to no less than 0.925.
constexpr float strokeStart = 1.0f;
constexpr float strokeEnd = 3.0f;
constexpr float longestStepTravel = 0.075f;
constexpr double deepestSqueeze = 1.0 - 3.075 / 3.5;

// How far a plate mount stands from its piston mount along the piston axis.
float plateOffset(const AbstractObject &plateMount)
{
    return plateMount.localMatrix()(1, 3);
}

// The squeeze that the compactor gives its object at a given progress.
QMatrix4x4 squeezeAt(float progress)
{
    QMatrix4x4 m;
    m.scale(1, 1, float(1.0 - double(progress) / 3.5));
    return m;
}

// A press under a plain root with an object to crush, driven frame by frame.
struct Press
{
    AbstractObject root{nullptr};
    Compactor compactor{&root};
    AbstractObject object{&compactor};
    AbstractObject other{&compactor};
    Input keys;
    FrameClock clock;

    void frame(int milliseconds)
    {
        clock.advance(milliseconds);
        root.animate(keys, clock);
        root.updateWorldMatrix();
    }
};

// Every local matrix of the press and its state, to show that nothing moved.
struct Snapshot
{
    explicit Snapshot(const Compactor &c)
        : phase(c.phase())
        , progress(c.progress())
        , matrices{c.ram1().plateMount.localMatrix(), c.ram2().plateMount.localMatrix(),
                   c.ram1().piston.localMatrix(), c.ram2().piston.localMatrix(),
                   c.ram1().pistonMount.localMatrix(), c.ram2().pistonMount.localMatrix()}
    {
    }
    Compactor::CrushPhase phase;
    float progress;
    QVector<QMatrix4x4> matrices;
};

} // namespace

class CompactorTest : public QObject
{
    Q_OBJECT

private slots:

    void positionIsTheMiddleBetweenThePlates_data();
    void positionIsTheMiddleBetweenThePlates();
    void partsFillTheirBoxes_data();
    void partsFillTheirBoxes();
    void childrenComeInBuildOrder();
    void idleFramesMoveNothing();
    void firstCrushingFrame();
    void cycleRunsInAndBackOnce_data();
    void cycleRunsInAndBackOnce();
    void ordinaryFramesKeepTheOvershoot_data();
    void ordinaryFramesKeepTheOvershoot();
    void longFrameKeepsTheStrokeWithinItsEnds_data();
    void longFrameKeepsTheStrokeWithinItsEnds();
    void crushAgainRestartsTheStrokeOnTheNewObject_data();
    void crushAgainRestartsTheStrokeOnTheNewObject();
    void zeroFrameTimeMovesNothing_data();
    void zeroFrameTimeMovesNothing();
    void destructionLeavesTheObjectAlone();
};

void CompactorTest::positionIsTheMiddleBetweenThePlates_data()
{
    QTest::addColumn<QMatrix4x4>("placement");
    QTest::addColumn<QVector3D>("expected");

    QTest::newRow("identity") << QMatrix4x4() << QVector3D(0, 1, 0);

    QMatrix4x4 placed;
    placed.translate(6, 0, -5);
    placed.rotate(-30, 0, 1, 0);
    QTest::newRow("placed in the yard") << placed << QVector3D(6, 1, -5);

    QMatrix4x4 lying;
    lying.translate(1, 2, 3);
    lying.rotate(90, 0, 0, 1);
    QTest::newRow("lying on its side") << lying << QVector3D(0, 2, 3);
}

void CompactorTest::positionIsTheMiddleBetweenThePlates()
{
    QFETCH(QMatrix4x4, placement);
    QFETCH(QVector3D, expected);

    AbstractObject root(nullptr);
    Compactor compactor(&root);
    compactor.localMatrix() = placement;
    root.updateWorldMatrix();

    COMPARE_VECTOR(compactor.position(), expected);
}

void CompactorTest::partsFillTheirBoxes_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QVector3D>("low");
    QTest::addColumn<QVector3D>("high");

    QTest::newRow("housing 1") << "housingBox1" << QVector3D(-1, 0, -6.5f) << QVector3D(1, 2, -4.5f);
    QTest::newRow("housing 2") << "housingBox2" << QVector3D(-1, 0, 4.5f) << QVector3D(1, 2, 6.5f);
    // The inner faces of the plates are 4.2 apart, room for a car 4 long.
    QTest::newRow("plate 1") << "plate1" << QVector3D(-1, 0, -2.5f) << QVector3D(1, 2, -2.1f);
    QTest::newRow("plate 2") << "plate2" << QVector3D(-1, 0, 2.1f) << QVector3D(1, 2, 2.5f);
    // Each rod runs from its housing to the back of its plate.
    QTest::newRow("piston 1") << "piston1" << QVector3D(-0.1f, 0.9f, -4.5f) << QVector3D(0.1f, 1.1f, -2.5f);
    QTest::newRow("piston 2") << "piston2" << QVector3D(-0.1f, 0.9f, 2.5f) << QVector3D(0.1f, 1.1f, 4.5f);
}

void CompactorTest::partsFillTheirBoxes()
{
    QFETCH(QString, part);
    QFETCH(QVector3D, low);
    QFETCH(QVector3D, high);

    Press press;
    // The rods take their shape in the first frame.
    press.frame(16);

    const Compactor &c = press.compactor;
    const QHash<QString, const AbstractObject *> parts = {
        {"housingBox1", &c.ram1().housingBox},
        {"housingBox2", &c.ram2().housingBox},
        {"plate1", &c.ram1().plate},
        {"plate2", &c.ram2().plate},
        {"piston1", &c.ram1().piston},
        {"piston2", &c.ram2().piston},
    };
    const Box box = worldBox(*parts.value(part));
    COMPARE_VECTOR(box.low, low);
    COMPARE_VECTOR(box.high, high);
}

void CompactorTest::childrenComeInBuildOrder()
{
    AbstractObject root(nullptr);
    Compactor c(&root);

    using Nodes = QVector<AbstractObject *>;
    const auto list = [](std::initializer_list<const AbstractObject *> nodes) {
        Nodes result;
        for (const AbstractObject *node : nodes)
            result.append(const_cast<AbstractObject *>(node));
        return result;
    };
    QCOMPARE(c.children(), list({&c.ram1().housing, &c.ram2().housing}));
    QCOMPARE(c.ram1().housing.children(), list({&c.ram1().pistonMount, &c.ram1().housingBox}));
    QCOMPARE(c.ram1().pistonMount.children(), list({&c.ram1().plateMount, &c.ram1().piston}));
    QCOMPARE(c.ram1().plateMount.children(), list({&c.ram1().plate}));
    QCOMPARE(c.ram2().housing.children(), list({&c.ram2().pistonMount, &c.ram2().housingBox}));
    QCOMPARE(c.ram2().pistonMount.children(), list({&c.ram2().plateMount, &c.ram2().piston}));
    QCOMPARE(c.ram2().plateMount.children(), list({&c.ram2().plate}));
}

void CompactorTest::idleFramesMoveNothing()
{
    Press press;
    press.object.localMatrix().translate(1, 0, 0);
    const QMatrix4x4 plate1 = press.compactor.ram1().plateMount.localMatrix();
    const QMatrix4x4 plate2 = press.compactor.ram2().plateMount.localMatrix();

    QMatrix4x4 restingRod;
    restingRod.scale(0.1f, 1, 0.1f);
    restingRod.translate(0, 1, 0);
    for (int frame = 0; frame < 10; ++frame) {
        press.frame(100);
        QCOMPARE(press.compactor.phase(), Compactor::Idle);
        QCOMPARE(press.compactor.progress(), 1.0f);
        QCOMPARE(press.compactor.ram1().plateMount.localMatrix(), plate1);
        QCOMPARE(press.compactor.ram2().plateMount.localMatrix(), plate2);
        COMPARE_MATRIX_WITHIN(press.compactor.ram1().piston.localMatrix(), restingRod, matrixTolerance);
        COMPARE_MATRIX_WITHIN(press.compactor.ram2().piston.localMatrix(), restingRod, matrixTolerance);
    }
    QCOMPARE(press.compactor.crushed(), nullptr);
    COMPARE_VECTOR(origin(press.object), QVector3D(1, 0, 0));
}

void CompactorTest::firstCrushingFrame()
{
    Press press;
    // Whatever placed the object before is discarded by the squeeze.
    press.object.localMatrix().translate(0, 0.5f, 0);
    press.object.localMatrix().rotate(10, 0, 1, 0);
    press.compactor.crush(&press.object);
    QCOMPARE(press.compactor.crushed(), &press.object);
    QCOMPARE(press.compactor.phase(), Compactor::Crushing);

    press.frame(100);

    COMPARE_FLOAT(press.compactor.progress(), 1.075, numberTolerance);
    QMatrix4x4 squeezed;
    squeezed.scale(1, 1, float(1.0 - 1.075 / 3.5));
    COMPARE_MATRIX_WITHIN(press.object.localMatrix(), squeezed, matrixTolerance);
    COMPARE_FLOAT(press.object.localMatrix()(2, 2), 0.6928571, numberTolerance);
    COMPARE_FLOAT(plateOffset(press.compactor.ram1().plateMount), 2.075, numberTolerance);
    COMPARE_FLOAT(plateOffset(press.compactor.ram2().plateMount), 2.075, numberTolerance);
    // 0.075 towards the centre from both sides.
    COMPARE_VECTOR(origin(press.compactor.ram1().plateMount), QVector3D(0, 1, -2.425f));
    COMPARE_VECTOR(origin(press.compactor.ram2().plateMount), QVector3D(0, 1, 2.425f));
    COMPARE_FLOAT(press.compactor.ram1().piston.localMatrix()(1, 1), 1.0375, numberTolerance);
    COMPARE_FLOAT(press.compactor.ram2().piston.localMatrix()(1, 1), 1.0375, numberTolerance);
    QCOMPARE(press.compactor.phase(), Compactor::Crushing);
}

void CompactorTest::cycleRunsInAndBackOnce_data()
{
    QTest::addColumn<int>("frameMs");
    QTest::newRow("10 frames a second") << 100;
    QTest::newRow("30 frames a second") << 33;
    QTest::newRow("60 frames a second") << 16;
}

void CompactorTest::cycleRunsInAndBackOnce()
{
    QFETCH(int, frameMs);
    const float step = 0.75f * float(frameMs) / 1000.0f;

    Press press;
    Compactor &c = press.compactor;
    c.crush(&press.object);

    // Crushing, then Returning, then Idle, never back.
    const auto stage = [](Compactor::CrushPhase phase) {
        return phase == Compactor::Crushing    ? 0
               : phase == Compactor::Returning ? 1
                                               : 2;
    };
    int crushingFrames = 0;
    int returningFrames = 0;
    float deepest = 0;
    for (int frame = 0; frame < 10000 && c.phase() != Compactor::Idle; ++frame) {
        const Compactor::CrushPhase before = c.phase();
        press.frame(frameMs);
        if (before == Compactor::Crushing)
            ++crushingFrames;
        else
            ++returningFrames;
        deepest = std::max(deepest, c.progress());
        QVERIFY2(stage(c.phase()) >= stage(before),
                 qPrintable(QStringLiteral("phase went from %1 to %2 in frame %3").arg(before).arg(c.phase()).arg(frame)));

        // The plates always follow progress, and the rods always reach them.
        for (const auto &ram : {std::make_pair(&c.ram1().plateMount, &c.ram1().piston),
                                std::make_pair(&c.ram2().plateMount, &c.ram2().piston)}) {
            COMPARE_FLOAT(plateOffset(*ram.first), 1.0 + double(c.progress()), numberTolerance);
            COMPARE_VECTOR(ram.second->worldMatrix().map(QVector3D(0, 1, 0)), origin(*ram.first));
        }
        // Every crushing frame squeezes by its own progress, the one that
        // crosses the end of the stroke too, overshoot and all.
        if (before == Compactor::Crushing)
            COMPARE_MATRIX_WITHIN(press.object.localMatrix(), squeezeAt(c.progress()), matrixTolerance);
    }
    QCOMPARE(c.phase(), Compactor::Idle);

    // About 2.7 s in and as long back, at any frame rate.
    const double strokeSeconds = 2.0 / 0.75;
    QVERIFY2(crushingFrames * frameMs / 1000.0 >= strokeSeconds - 1e-3
                 && crushingFrames * frameMs / 1000.0 <= strokeSeconds + frameMs / 1000.0 + 1e-3,
             qPrintable(QStringLiteral("crushing took %1 frames").arg(crushingFrames)));
    QVERIFY2(std::abs(returningFrames - crushingFrames) <= 1,
             qPrintable(QStringLiteral("returning took %1 frames, crushing %2").arg(returningFrames).arg(crushingFrames)));

    // The stroke turns on the first frame past its end and ends on the
    // first frame short of its start: it peaks within a step past 3 and
    // rests within a step short of 1.
    QVERIFY2(deepest > strokeEnd && deepest <= strokeEnd + step + 1e-5f,
             qPrintable(QString::number(deepest, 'g', 9)));
    QVERIFY2(c.progress() < strokeStart && c.progress() >= strokeStart - step - 1e-5f,
             qPrintable(QString::number(c.progress(), 'g', 9)));
    // So the plates rest just outside their first place...
    for (const AbstractObject *plateMount : {&c.ram1().plateMount, &c.ram2().plateMount})
        COMPARE_FLOAT(plateOffset(*plateMount), 1.0 + double(c.progress()), numberTolerance);
    // ...and the object keeps the squeeze of the deepest frame.
    COMPARE_MATRIX_WITHIN(press.object.localMatrix(), squeezeAt(deepest), matrixTolerance);
    QCOMPARE(c.crushed(), &press.object);

    // Idle for good: nothing moves any more.
    const QMatrix4x4 plate = c.ram1().plateMount.localMatrix();
    const float rest = c.progress();
    for (int frame = 0; frame < 50; ++frame)
        press.frame(frameMs);
    QCOMPARE(c.phase(), Compactor::Idle);
    QCOMPARE(c.progress(), rest);
    QCOMPARE(c.ram1().plateMount.localMatrix(), plate);
    COMPARE_MATRIX_WITHIN(press.object.localMatrix(), squeezeAt(deepest), matrixTolerance);
}

void CompactorTest::ordinaryFramesKeepTheOvershoot_data()
{
    QTest::addColumn<int>("frameMs");
    QTest::addColumn<int>("framesIn");
    QTest::addColumn<double>("peak");
    QTest::addColumn<double>("lastSqueeze");
    QTest::addColumn<double>("restAtLeast");

    // 0.0375 a frame: after 53 frames 2.9875, the 54th reaches 3.025 and
    // turns; the object is then 1 - 3.025 / 3.5 = 0.135714 of its length.
    // 54 frames back lead to 1 exactly in decimal, which single precision
    // may leave on either side of 1: the press rests just below 1, or a
    // frame later at 0.9625.
    QTest::newRow("50 ms") << 50 << 54 << 3.025 << 0.1357142857 << 0.9625;
    // 0.075 a frame: after 26 frames 2.95, the 27th reaches 3.025; back, at
    // least 27 frames to 1, or 28 to 0.925.
    QTest::newRow("100 ms") << 100 << 27 << 3.025 << 0.1357142857 << 0.925;
}

// At ordinary frame times the stroke is not clamped: the frame past the
// end keeps its overshoot and squeezes by it, and the return ends below 1.
void CompactorTest::ordinaryFramesKeepTheOvershoot()
{
    QFETCH(int, frameMs);
    QFETCH(int, framesIn);
    QFETCH(double, peak);
    QFETCH(double, lastSqueeze);
    QFETCH(double, restAtLeast);

    Press press;
    Compactor &c = press.compactor;
    c.crush(&press.object);
    for (int frame = 0; frame < framesIn - 1; ++frame)
        press.frame(frameMs);
    QCOMPARE(c.phase(), Compactor::Crushing);
    QVERIFY2(c.progress() <= strokeEnd, qPrintable(QString::number(c.progress(), 'g', 9)));

    press.frame(frameMs);
    QCOMPARE(c.phase(), Compactor::Returning);
    COMPARE_FLOAT(c.progress(), peak, numberTolerance);
    COMPARE_FLOAT(press.object.localMatrix()(2, 2), lastSqueeze, numberTolerance);
    // The plates went all the way with it: 0.15 apart, not 0.2.
    COMPARE_FLOAT(plateOffset(c.ram1().plateMount), 1.0 + peak, numberTolerance);
    COMPARE_FLOAT(worldBox(c.ram1().plate).high.z(), -0.075, numberTolerance);
    COMPARE_FLOAT(worldBox(c.ram2().plate).low.z(), 0.075, numberTolerance);

    for (int frame = 0; frame < 1000 && c.phase() != Compactor::Idle; ++frame)
        press.frame(frameMs);
    QCOMPARE(c.phase(), Compactor::Idle);
    QVERIFY2(c.progress() < 1.0f && c.progress() >= restAtLeast - numberTolerance,
             qPrintable(QStringLiteral("the press rests at %1").arg(double(c.progress()), 0, 'g', 9)));
    // Just outside their first place, and the rods still reach them.
    for (const Compactor::Ram *ram : {&c.ram1(), &c.ram2()}) {
        COMPARE_FLOAT(plateOffset(ram->plateMount), 1.0 + double(c.progress()), numberTolerance);
        COMPARE_VECTOR(ram->piston.worldMatrix().map(QVector3D(0, 1, 0)), origin(ram->plateMount));
    }
    COMPARE_FLOAT(press.object.localMatrix()(2, 2), lastSqueeze, numberTolerance);
}

void CompactorTest::longFrameKeepsTheStrokeWithinItsEnds_data()
{
    QTest::addColumn<int>("framesBefore");
    QTest::addColumn<int>("longFrameMs");

    // Points of the cycle reached by frames of 0.1 s from the crush: the
    // crush itself, mid-stroke (1.975), just before the end (2.95), on the
    // way back (2.425, after the turn at 3.025) and just before the rest
    // (1.075).
    const struct
    {
        const char *name;
        int frames;
    } points[] = {{"at the crush", 0}, {"mid-stroke", 13}, {"before the end", 26}, {"returning", 35}, {"before the rest", 53}};
    for (const auto &point : points)
        for (int longFrameMs : {400, 1000, 10000, 60000})
            QTest::addRow("%s, %d ms", point.name, longFrameMs) << point.frames << longFrameMs;
}

void CompactorTest::longFrameKeepsTheStrokeWithinItsEnds()
{
    QFETCH(int, framesBefore);
    QFETCH(int, longFrameMs);

    Press press;
    Compactor &c = press.compactor;
    c.crush(&press.object);
    for (int frame = 0; frame < framesBefore; ++frame)
        press.frame(100);

    // The same time in frames of 0.1 s, to show where the long frame should
    // leave the press.
    Press watched;
    watched.compactor.crush(&watched.object);
    for (int frame = 0; frame < framesBefore + longFrameMs / 100; ++frame)
        watched.frame(100);

    // Long frames until the cycle ends, which the first one may already do.
    for (int frame = 0; frame < 100 && (frame == 0 || c.phase() != Compactor::Idle); ++frame) {
        press.frame(longFrameMs);
        const QString where = QStringLiteral("long frame %1: phase %2, progress %3")
                                  .arg(frame)
                                  .arg(c.phase())
                                  .arg(double(c.progress()), 0, 'g', 9);

        QVERIFY2(c.progress() >= strokeStart - longestStepTravel - 1e-5f
                     && c.progress() <= strokeEnd + longestStepTravel + 1e-5f,
                 qPrintable(where));
        const double squeeze = press.object.localMatrix()(2, 2);
        QVERIFY2(squeeze >= deepestSqueeze - 1e-6 && squeeze <= 1.0,
                 qPrintable(QStringLiteral("%1: the object is scaled by %2 along z").arg(where).arg(squeeze)));
        // The plates follow progress, and their inner faces stay apart.
        for (const Compactor::Ram *ram : {&c.ram1(), &c.ram2()})
            COMPARE_FLOAT(plateOffset(ram->plateMount), 1.0 + double(c.progress()), numberTolerance);
        const float innerFace1 = worldBox(c.ram1().plate).high.z();
        const float innerFace2 = worldBox(c.ram2().plate).low.z();
        QVERIFY2(innerFace1 < innerFace2,
                 qPrintable(QStringLiteral("%1: the plates' inner faces at z %2 and %3")
                                .arg(where)
                                .arg(double(innerFace1))
                                .arg(double(innerFace2))));

        // The first long frame leaves the press where the same time in
        // frames of 0.1 s does, turn and all.
        if (frame == 0) {
            QCOMPARE(c.phase(), watched.compactor.phase());
            COMPARE_FLOAT(c.progress(), watched.compactor.progress(), 1e-5);
            COMPARE_MATRIX_WITHIN(press.object.localMatrix(), watched.object.localMatrix(), matrixTolerance);
        }
    }

    // The cycle ended as one of frames of 0.1 s does: at rest at 0.925, the
    // object squeezed by the deepest step, to 3.025.
    QCOMPARE(c.phase(), Compactor::Idle);
    COMPARE_FLOAT(c.progress(), 0.925, numberTolerance);
    for (const Compactor::Ram *ram : {&c.ram1(), &c.ram2()})
        COMPARE_FLOAT(plateOffset(ram->plateMount), 1.925, numberTolerance);
    COMPARE_VECTOR(origin(c.ram1().plateMount), QVector3D(0, 1, -2.575f));
    COMPARE_VECTOR(origin(c.ram2().plateMount), QVector3D(0, 1, 2.575f));
    COMPARE_FLOAT(press.object.localMatrix()(2, 2), 1.0 - 3.025 / 3.5, numberTolerance);
}

void CompactorTest::crushAgainRestartsTheStrokeOnTheNewObject_data()
{
    QTest::addColumn<int>("phaseBefore");
    QTest::addColumn<int>("framesInPhase");

    // crush replaces the object and strokes in from wherever progress is.
    QTest::newRow("while crushing") << int(Compactor::Crushing) << 10;
    QTest::newRow("while returning") << int(Compactor::Returning) << 5;
    QTest::newRow("after the cycle") << int(Compactor::Idle) << 5;
}

void CompactorTest::crushAgainRestartsTheStrokeOnTheNewObject()
{
    QFETCH(int, phaseBefore);
    QFETCH(int, framesInPhase);

    Press press;
    Compactor &c = press.compactor;
    c.crush(&press.object);
    for (int frame = 0; frame < 1000 && c.phase() != phaseBefore; ++frame)
        press.frame(100);
    for (int frame = 0; frame < framesInPhase; ++frame)
        press.frame(100);
    QCOMPARE(int(c.phase()), phaseBefore);
    const float progress = c.progress();
    const QMatrix4x4 firstSqueeze = press.object.localMatrix();

    c.crush(&press.other);
    QCOMPARE(c.phase(), Compactor::Crushing);
    QCOMPARE(c.progress(), progress);
    QCOMPARE(c.crushed(), &press.other);

    press.frame(100);
    COMPARE_FLOAT(c.progress(), double(progress) + 0.075, numberTolerance);
    COMPARE_MATRIX_WITHIN(press.other.localMatrix(), squeezeAt(c.progress()), matrixTolerance);
    // The earlier object keeps its last squeeze.
    QCOMPARE(press.object.localMatrix(), firstSqueeze);
    COMPARE_FLOAT(plateOffset(c.ram1().plateMount), 1.0 + double(c.progress()), numberTolerance);
}

void CompactorTest::zeroFrameTimeMovesNothing_data()
{
    QTest::addColumn<bool>("crush");
    QTest::addColumn<int>("framesAfterCrush");
    QTest::addColumn<int>("expectedPhase");

    QTest::newRow("idle") << false << 0 << int(Compactor::Idle);
    QTest::newRow("first crushing frame") << true << 0 << int(Compactor::Crushing);
    QTest::newRow("crushing") << true << 10 << int(Compactor::Crushing);
    QTest::newRow("returning") << true << 30 << int(Compactor::Returning);
}

void CompactorTest::zeroFrameTimeMovesNothing()
{
    QFETCH(bool, crush);
    QFETCH(int, framesAfterCrush);
    QFETCH(int, expectedPhase);

    Press press;
    press.frame(100);
    if (crush)
        press.compactor.crush(&press.object);
    for (int frame = 0; frame < framesAfterCrush; ++frame)
        press.frame(100);
    const Snapshot before(press.compactor);

    for (int frame = 0; frame < 3; ++frame)
        press.frame(0);

    const Snapshot after(press.compactor);
    QCOMPARE(int(after.phase), expectedPhase);
    QCOMPARE(after.phase, before.phase);
    QCOMPARE(after.progress, before.progress);
    for (int i = 0; i < before.matrices.size(); ++i)
        QCOMPARE(after.matrices.at(i), before.matrices.at(i));
    // While crushing, the squeeze is set again from the unchanged progress;
    // on the first crushing frame that is already the jump to about 0.71.
    if (after.phase == Compactor::Crushing)
        COMPARE_MATRIX_WITHIN(press.object.localMatrix(), squeezeAt(after.progress), matrixTolerance);
    if (framesAfterCrush == 0 && crush)
        COMPARE_FLOAT(press.object.localMatrix()(2, 2), 1.0 - 1.0 / 3.5, numberTolerance);
}

// The object belongs to whoever made it: the compactor leaves it alone when
// it goes, even while the object hangs from it.
void CompactorTest::destructionLeavesTheObjectAlone()
{
    AbstractObject root(nullptr);
    AbstractObject object(nullptr);
    {
        auto compactor = std::make_unique<Compactor>(&root);
        object.setParent(compactor.get());
        compactor->crush(&object);
        Input keys;
        FrameClock clock;
        clock.advance(100);
        root.animate(keys, clock);
    }
    QVERIFY(object.children().isEmpty());
    COMPARE_MATRIX_WITHIN(object.localMatrix(), squeezeAt(1.075f), matrixTolerance);
}

QTEST_GUILESS_MAIN(CompactorTest)
#include "CompactorTest.moc"
