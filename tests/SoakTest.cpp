#include "support/Compare.h"
#include "support/WorldPlacement.h"
#include "support/YardFixture.h"

#include <QtTest>
#include <cmath>
#include <random>

namespace {

// Frames per run in the default test; MAVLE_SOAK_FRAMES asks for a longer
// run and MAVLE_SOAK_SEED for another sequence.
constexpr int defaultFrames = 150000;
constexpr unsigned defaultSeed = 20261217u;

constexpr int lowestKey = -5;
constexpr int highestKey = 300;
constexpr float cableLength = 4.2f;
constexpr float steeringLimit = 30.0f;
constexpr float degreesPerSecond = 50.0f;
// The compactor's stroke runs from 1 to 3 and back, turning on the first
// step past an end. However long the frame, a step is at most 0.1 s, 0.075
// of the stroke: the stroke stays within 0.925 and 3.075, and the load is
// squeezed to no less than 1 - 3.075 / 3.5 of its length.
constexpr float lowestProgress = 0.925f;
constexpr float highestProgress = 3.075f;
constexpr double deepestSqueeze = 1.0 - 3.075 / 3.5;
// Each plate mount stands 1 + progress from its piston mount.
constexpr float plateOffsetAtRest = 1.0f + lowestProgress;
constexpr float plateOffsetAtTheEnd = 1.0f + highestProgress;

// Where a run starts.
enum class Start {
    FreshYard,
    CarOnTheHook,
    OverTheCompactor
};
// Frames of the carry's slew, 1 degree each, that leave the hook just short
// of where the car is set down.
constexpr int slewFramesShortOfTheDrop = 146;

int environmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// What a long run of random keys, frame times and window sizes does to the
// yard, one frame at a time.
class Abuse
{
public:
    Abuse(YardFixture &yard, unsigned seed)
        : m_yard(yard)
        , m_random(seed)
    {
    }

    int nextFrameMs()
    {
        if (m_burst > 0) {
            --m_burst;
            return m_burstMs;
        }
        const int roll = uniform(0, 999);
        if (roll < 5) { // a burst of frames within the same millisecond
            m_burst = uniform(1, 200);
            m_burstMs = 0;
        } else if (roll < 8) { // the machine stalls
            m_burst = uniform(1, 5);
            m_burstMs = uniform(500, 2000);
        } else if (roll < 10) {
            return 2000;
        }
        return uniform(0, 40);
    }

    void changeKeys()
    {
        KeyboardState &keyboard = m_yard.keyboard();
        const int roll = uniform(0, 99);
        if (roll < 10)
            keyboard.setPressed(uniform(lowestKey, highestKey));
        else if (roll < 20)
            keyboard.setPressed(craneKey());
        else if (roll < 32)
            keyboard.setReleased(uniform(0, 1) ? craneKey() : uniform(lowestKey, highestKey));
        else if (roll < 33)
            keyboard.releaseAll();
    }

    void maybeResize()
    {
        if (uniform(0, 999) != 0)
            return;
        static const QSize odd[] = {{0, 0}, {1, 1}, {0, 900}, {900, 0}, {16384, 16384}, {1, 16384}, {16384, 1}};
        const QSize size = uniform(0, 1) ? odd[uniform(0, int(std::size(odd)) - 1)]
                                         : QSize(uniform(0, 4000), uniform(0, 4000));
        m_yard.scene().resize(size.width(), size.height());
    }

private:
    int craneKey()
    {
        static const int keys[] = {Qt::Key_R, Qt::Key_F, Qt::Key_T, Qt::Key_G, Qt::Key_Q, Qt::Key_E,
                                   Qt::Key_A, Qt::Key_D, Qt::Key_W, Qt::Key_1, Qt::Key_2, Qt::Key_3};
        return keys[uniform(0, int(std::size(keys)) - 1)];
    }

    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    YardFixture &m_yard;
    std::mt19937 m_random;
    int m_burst = 0;
    int m_burstMs = 0;
};

// Every invariant of the yard after a frame; an empty string when all hold.
class Invariants
{
public:
    explicit Invariants(Scene &scene)
        : m_scene(scene)
    {
    }

    QString check(float frameTime)
    {
        QString failure;
        if (!allFinite(m_scene, failure))
            return failure;
        for (const Camera *camera :
             {static_cast<Camera *>(&m_scene.overviewCamera()), &m_scene.frontCamera(), static_cast<Camera *>(&m_scene.chaseCamera())})
            if (!isFinite(camera->projectionMatrix()))
                return QStringLiteral("a camera's projection is not finite");

        const Crane &crane = m_scene.crane();
        const QVector3D down = axis(*crane.hook(), 1);
        if ((down - QVector3D(0, -1, 0)).length() > 1e-4f)
            return QStringLiteral("the hook's y axis is %1, not straight down").arg(describe(down));

        const QVector3D joint = origin(crane.cable());
        const QVector3D hook = crane.hookPosition();
        // Single precision around the crane's distance from the origin.
        const float tolerance = 1e-4f + 4e-7f * joint.length();
        const QVector3D offset = hook - joint;
        if ((offset - QVector3D(0, -cableLength, 0)).length() > tolerance)
            return QStringLiteral("the hook is %1 from the cable joint %2").arg(describe(offset), describe(joint));

        // A carried car hangs by the centre of its roof.
        const Car &car = m_scene.car();
        if (m_scene.transferState() == Scene::OnHook && (car.position() - hook).length() > tolerance)
            return QStringLiteral("the carried car's roof is at %1, the hook at %2").arg(describe(car.position()), describe(hook));

        // A and D stop acting at the limit, so the steering may pass it only
        // by one step, at most the longest step of the run so far.
        const float b = degreesPerSecond * frameTime;
        m_longestStep = std::max(m_longestStep, b);
        if (std::abs(crane.steering()) > (steeringLimit + m_longestStep) * (1 + 1e-6f))
            return QStringLiteral("steering %1 beyond its limit (longest step %2)")
                .arg(crane.steering())
                .arg(m_longestStep);

        // However long the frame, the stroke passes an end by no more than
        // one step, the plates never pass each other, and the load is
        // neither squeezed further than one step past the end nor mirrored.
        const Compactor &compactor = m_scene.compactor();
        const float progress = compactor.progress();
        if (progress < lowestProgress - 1e-5f || progress > highestProgress + 1e-5f)
            return QStringLiteral("compactor progress %1 outside its stroke").arg(progress);
        for (const Compactor::Ram *ram : {&compactor.ram1(), &compactor.ram2()}) {
            const float plateOffset = ram->plateMount.localMatrix()(1, 3);
            if (plateOffset < plateOffsetAtRest - 1e-4f || plateOffset > plateOffsetAtTheEnd + 1e-4f)
                return QStringLiteral("a plate mount stands %1 from its piston mount").arg(plateOffset);
        }
        if (m_scene.transferState() == Scene::InCompactor) {
            const double squeeze = car.localMatrix()(2, 2);
            if (squeeze < deepestSqueeze - 1e-6 || squeeze > 1.0)
                return QStringLiteral("the car in the compactor is scaled by %1 along its length").arg(squeeze);
        }
        return {};
    }

private:
    static bool allFinite(const AbstractObject &node, QString &failure)
    {
        if (!isFinite(node.worldMatrix()) || !isFinite(node.localMatrix())) {
            failure = QStringLiteral("a matrix is not finite");
            return false;
        }
        for (const AbstractObject *child : node.children())
            if (!allFinite(*child, failure))
                return false;
        return true;
    }

    Scene &m_scene;
    float m_longestStep = 0.0f;
};

} // namespace

// Long runs of random keys (every code from -5 to 300, several at once),
// frame times from 0 to 2 s with bursts and stalls, and resizes to any size:
// the yard stays finite and sound after every frame.
class SoakTest : public QObject
{
    Q_OBJECT

private slots:
    void yardStaysSoundUnderRandomUse_data();
    void yardStaysSoundUnderRandomUse();
};

void SoakTest::yardStaysSoundUnderRandomUse_data()
{
    QTest::addColumn<int>("start");
    QTest::newRow("from a fresh yard") << int(Start::FreshYard);
    QTest::newRow("with the car on the hook") << int(Start::CarOnTheHook);
    QTest::newRow("with the car on the hook over the compactor") << int(Start::OverTheCompactor);
}

void SoakTest::yardStaysSoundUnderRandomUse()
{
    QFETCH(int, start);
    const int frames = environmentNumber("MAVLE_SOAK_FRAMES", defaultFrames);
    const unsigned seed = unsigned(environmentNumber("MAVLE_SOAK_SEED", int(defaultSeed))) + unsigned(start);
    qInfo("seed %u, %d frames", seed, frames);

    YardFixture yard;
    Scene &scene = yard.scene();
    if (start != int(Start::FreshYard)) {
        yard.driveToTheCar();
        QCOMPARE(scene.transferState(), Scene::OnHook);
    }
    if (start == int(Start::OverTheCompactor)) {
        // The carry without the end of its slew: the hook stops one step
        // short of the compactor's middle, the slew key still held.
        yard.hold({Qt::Key_R}, 1, YardFixture::routeFrameMs);
        yard.hold({Qt::Key_G}, 10, YardFixture::routeFrameMs);
        yard.keyboard().setPressed(Qt::Key_E);
        for (int frame = 0; frame < slewFramesShortOfTheDrop; ++frame)
            yard.frame(YardFixture::routeFrameMs);
        QCOMPARE(scene.transferState(), Scene::OnHook);
        const float distance = (scene.crane().hookPosition() - scene.compactor().position()).length();
        QVERIFY2(distance < 1.2f, qPrintable(QStringLiteral("the hook is %1 from the compactor's middle").arg(distance)));
    }

    Abuse abuse(yard, seed);
    Invariants invariants(scene);
    for (int frame = 0; frame < frames; ++frame) {
        // Over the compactor, the slew goes on at random frame times, stalls
        // and all, until the car is set down (a stall may carry the hook past
        // the compactor; the slew then comes round again); from then on the
        // keys are random too.
        const bool slewingToTheDrop = start == int(Start::OverTheCompactor) && scene.transferState() == Scene::OnHook;
        if (!slewingToTheDrop)
            abuse.changeKeys();
        abuse.maybeResize();
        yard.frame(abuse.nextFrameMs());
        const QString failure = invariants.check(yard.clock().frameTime());
        if (!failure.isEmpty()) {
            const Crane &crane = scene.crane();
            QFAIL(qPrintable(QStringLiteral("seed %1, frame %2 (%3 ms): %4; crane at %5 heading %6 steering %7 "
                                            "articulation %8, transfer %9, compactor phase %10 progress %11")
                                 .arg(seed)
                                 .arg(frame)
                                 .arg(double(yard.clock().frameTime()) * 1000)
                                 .arg(failure, describe(crane.location()))
                                 .arg(crane.heading())
                                 .arg(crane.steering())
                                 .arg(crane.articulation())
                                 .arg(scene.transferState())
                                 .arg(scene.compactor().phase())
                                 .arg(scene.compactor().progress())));
        }
    }
    qInfo("transfer state at the end: %d, crane at %s", scene.transferState(), qPrintable(describe(scene.crane().location())));

    if (start == int(Start::OverTheCompactor)) {
        // The car was set down, crushed to the end of the stroke, and the
        // press came back to rest.
        QCOMPARE(scene.transferState(), Scene::InCompactor);
        const Compactor &compactor = scene.compactor();
        QCOMPARE(compactor.crushed(), static_cast<AbstractObject *>(&scene.car()));
        QCOMPARE(compactor.phase(), Compactor::Idle);
        // The cycle turned a step past 3 and ended a step short of 1.
        QVERIFY2(compactor.progress() < 1.0f && compactor.progress() >= lowestProgress - 1e-5f,
                 qPrintable(QString::number(compactor.progress(), 'g', 9)));
        const double squeeze = scene.car().localMatrix()(2, 2);
        QVERIFY2(squeeze >= deepestSqueeze - 1e-6 && squeeze < 1.0 - 3.0 / 3.5,
                 qPrintable(QString::number(squeeze, 'g', 9)));
    }
}

QTEST_GUILESS_MAIN(SoakTest)
#include "SoakTest.moc"
