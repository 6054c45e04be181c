#include "app/YardSound.h"
#include "scene/Input.h"
#include "support/YardDriver.h"
#include "world/FramePasses.h"
#include "world/Scene.h"

#include <QtTest>

#include <memory>

namespace {

// The yard's frame run with control values as a pad's sticks give them,
// the sound listening after each frame as the run does.
class ControlledYard
{
public:
    void run(const QList<int> &controls, float value, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            m_input.controls.clear();
            for (const int control : controls)
                m_input.controls.set(Control(control), value);
            m_input.frameMs = YardDriver::routeFrameMs;
            m_frame.run(scene, m_input);
            m_input.camera.endFrame();
            sound.listen(scene);
        }
    }

    Scene scene;
    YardSound sound;

private:
    Input m_input;
    FramePasses m_frame;
};

// The route's frames with the sound listening after each, and what it had
// after every frame.
class ListeningDriver : public SceneDriver
{
public:
    ListeningDriver(Scene &scene, YardSound &sound)
        : SceneDriver(scene)
        , m_sound(sound)
    {
    }

    void frame(int milliseconds) override
    {
        SceneDriver::frame(milliseconds);
        m_sound.listen(scene());
        heard.append(m_sound.scene());
        events.append(scene().events());
    }

    QList<SoundScene> heard;
    QList<YardEvents> events;

private:
    YardSound &m_sound;
};

using Starts = QList<std::uint32_t>;

Starts startsOf(const SoundScene &scene)
{
    return {scene.starts[Sound::Clank], scene.starts[Sound::Thud], scene.starts[Sound::Crush]};
}

} // namespace

// YardSound turns the yard's events and motions into the mixer's scene: how
// hard each motor works, how many short sounds have begun, where the ear and
// the places are. Driven through a real yard and its frame.
class YardSoundTest : public QObject
{
    Q_OBJECT

private slots:
    void motorsWorkAsTheirRatesGoBothWays_data();
    void motorsWorkAsTheirRatesGoBothWays();
    void placesAndTheEarFollowTheYard();
    void shortSoundsCountTheRoutesEvents();
    void eachCarIsHeardWhereItIs();
};

// Controls held for three frames at a value, as a stick pushed that far
// asks for them. Each motor works at its rate's size over its full rate,
// whichever way it turns: the slewing motor both ways, the hydraulics with
// the boom or the jib or both, the engine with the crane's speed and at half
// the load of the others.
void YardSoundTest::motorsWorkAsTheirRatesGoBothWays_data()
{
    QTest::addColumn<QList<int>>("controls");
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("engine");
    QTest::addColumn<float>("slewing");
    QTest::addColumn<float>("hydraulics");

    auto controls = [](std::initializer_list<Control> list) {
        QList<int> out;
        for (const Control control : list)
            out << int(control);
        return out;
    };
    QTest::newRow("nothing asked") << controls({}) << 1.0f << 0.0f << 0.0f << 0.0f;
    QTest::newRow("driving") << controls({Control::Drive}) << 1.0f << 1.0f << 0.0f << 0.0f;
    QTest::newRow("driving at half") << controls({Control::Drive}) << 0.5f << 0.5f << 0.0f << 0.0f;
    QTest::newRow("slewing left") << controls({Control::SlewLeft}) << 1.0f << 0.5f << 1.0f << 0.0f;
    QTest::newRow("slewing right") << controls({Control::SlewRight}) << 1.0f << 0.5f << 1.0f << 0.0f;
    QTest::newRow("slewing right at half") << controls({Control::SlewRight}) << 0.5f << 0.25f << 0.5f << 0.0f;
    QTest::newRow("boom up") << controls({Control::BoomUp}) << 1.0f << 0.5f << 0.0f << 1.0f;
    QTest::newRow("boom down") << controls({Control::BoomDown}) << 1.0f << 0.5f << 0.0f << 1.0f;
    QTest::newRow("boom down at half") << controls({Control::BoomDown}) << 0.5f << 0.25f << 0.0f << 0.5f;
    QTest::newRow("jib up") << controls({Control::JibUp}) << 1.0f << 0.5f << 0.0f << 1.0f;
    QTest::newRow("jib down") << controls({Control::JibDown}) << 1.0f << 0.5f << 0.0f << 1.0f;
    QTest::newRow("jib up at half") << controls({Control::JibUp}) << 0.5f << 0.25f << 0.0f << 0.5f;
    QTest::newRow("boom up and jib down") << controls({Control::BoomUp, Control::JibDown}) << 1.0f << 0.5f << 0.0f << 1.0f;
    QTest::newRow("boom down and jib up") << controls({Control::BoomDown, Control::JibUp}) << 1.0f << 0.5f << 0.0f << 1.0f;
    QTest::newRow("driving and slewing right") << controls({Control::Drive, Control::SlewRight}) << 1.0f << 1.0f << 1.0f << 0.0f;
    QTest::newRow("slewing left and the boom") << controls({Control::SlewLeft, Control::BoomUp}) << 1.0f << 0.5f << 1.0f << 1.0f;
}

void YardSoundTest::motorsWorkAsTheirRatesGoBothWays()
{
    QFETCH(QList<int>, controls);
    QFETCH(float, value);
    QFETCH(float, engine);
    QFETCH(float, slewing);
    QFETCH(float, hydraulics);

    ControlledYard yard;
    yard.run(controls, value, 3);
    const SoundScene &heard = yard.sound.scene();
    const QList<float> found = {heard.work[Sound::Engine], heard.work[Sound::Slewing], heard.work[Sound::Hydraulics],
                                heard.work[Sound::Plates]};
    const QList<float> expected = {engine, slewing, hydraulics, 0.0f};
    for (int i = 0; i < found.size(); ++i) {
        if (std::abs(found.at(i) - expected.at(i)) > 1e-5f)
            QFAIL(qPrintable(QStringLiteral("engine, slewing, hydraulics, plates: %1, %2, %3, %4 expected %5, %6, %7, %8")
                                 .arg(found.at(0))
                                 .arg(found.at(1))
                                 .arg(found.at(2))
                                 .arg(found.at(3))
                                 .arg(expected.at(0))
                                 .arg(expected.at(1))
                                 .arg(expected.at(2))
                                 .arg(expected.at(3))));
    }
    // Let go, every motor rests in the next frame; the engine idles.
    yard.run({}, 0.0f, 1);
    for (const SoundRow &row : soundTable())
        QCOMPARE(yard.sound.scene().work[row.sound], 0.0f);
}

// The ear is the active camera, its right the camera's; the motors sit on
// the crane's turntable, 2 above its origin, wherever it drives; the hook and
// the compactor are where the yard has them.
void YardSoundTest::placesAndTheEarFollowTheYard()
{
    ControlledYard yard;
    yard.run({int(Control::Drive)}, 1.0f, 40);
    yard.run({int(Control::SlewLeft), int(Control::JibUp)}, 1.0f, 20);
    const SoundScene &heard = yard.sound.scene();
    QVERIFY(heard.yard);
    const QVector3D motor = yard.scene.crane().worldMatrix().map(QVector3D(0.0f, 2.0f, 0.0f));
    QCOMPARE(heard.places[SoundPlace::CraneMotor], motor);
    QCOMPARE(heard.places[SoundPlace::Hook], yard.scene.crane().hookPosition());
    QCOMPARE(heard.places[SoundPlace::Compactor], yard.scene.compactor().position());
    // The crane drove 2 ahead of the origin.
    QVERIFY2(qFuzzyCompare(motor.z(), 2.0f), qPrintable(QStringLiteral("the motors at z %1").arg(motor.z())));

    const QMatrix4x4 overview = yard.scene.overviewCamera().worldMatrix();
    QCOMPARE(heard.listener, overview.map(QVector3D()));
    QCOMPARE(heard.listenerRight, overview.mapVector(QVector3D(1.0f, 0.0f, 0.0f)).normalized());
    yard.run({int(Control::FrontCamera)}, 1.0f, 1);
    const QMatrix4x4 front = yard.scene.frontCamera().worldMatrix();
    QCOMPARE(yard.sound.scene().listener, front.map(QVector3D()));
    QCOMPARE(yard.sound.scene().listenerRight, front.mapVector(QVector3D(1.0f, 0.0f, 0.0f)).normalized());
}

// Along the car's whole route, twice, in two yards heard by one YardSound:
// the clank's count goes up in the frame that picks the car up, the thud's
// and the crush's in the frame that sets it down, each by one and never
// otherwise; the plates work from that frame until the crush ends. The
// counts only go up, also across a new yard, so that the mixer starts each
// sound once.
void YardSoundTest::shortSoundsCountTheRoutesEvents()
{
    YardSound sound;
    for (std::uint32_t yard = 1; yard <= 2; ++yard) {
        Scene scene;
        ListeningDriver driver(scene, sound);
        driver.driveToTheCar();
        driver.carryToTheCompactor();
        for (int i = 0; i < 1000 && scene.report().car != YardReport::CarCrushed; ++i)
            driver.frame(YardDriver::routeFrameMs);
        QCOMPARE(scene.report().car, YardReport::CarCrushed);

        Starts last = {yard - 1, yard - 1, yard - 1};
        for (int i = 0; i < driver.heard.size(); ++i) {
            const YardEvents &events = driver.events.at(i);
            const Starts expected = {last.at(0) + (events.contains(YardEvents::PickedUp) ? 1u : 0u),
                                     last.at(1) + (events.contains(YardEvents::SetDown) ? 1u : 0u),
                                     last.at(2) + (events.contains(YardEvents::CrushStarted) ? 1u : 0u)};
            const Starts found = startsOf(driver.heard.at(i));
            if (found != expected)
                QFAIL(qPrintable(QStringLiteral("yard %1, frame %2: clank, thud, crush begun %3, %4, %5 times, expected %6, %7, %8")
                                     .arg(yard)
                                     .arg(i)
                                     .arg(found.at(0))
                                     .arg(found.at(1))
                                     .arg(found.at(2))
                                     .arg(expected.at(0))
                                     .arg(expected.at(1))
                                     .arg(expected.at(2))));
            const float plates = events.compacting ? 1.0f : 0.0f;
            QCOMPARE(driver.heard.at(i).work[Sound::Plates], plates);
            last = found;
        }
        QCOMPARE(last, Starts({yard, yard, yard}));
    }
}

// A yard of two cars along the route that fetches one after the other: each
// car's clank begins in the frame that picks that car up, where the car
// stands (the hook within the pick-up distance of its roof), and each car's
// thud and crush in the frame that sets that car down, at the compactor.
void YardSoundTest::eachCarIsHeardWhereItIs()
{
    YardSound sound;
    Scene scene(2);
    ListeningDriver driver(scene, sound);
    // The roofs as the yard's first frame places them.
    driver.frame(YardDriver::routeFrameMs);
    const QVector3D firstRoof = scene.car(0).position();
    const QVector3D secondRoof = scene.car(1).position();
    driver.driveToTheCar();
    driver.carryToTheCompactor();
    driver.fetchTheSecondCar();
    for (int i = 0; i < 1000 && !scene.isPiled(1); ++i)
        driver.frame(YardDriver::routeFrameMs);
    QVERIFY(scene.isPiled(1));

    QList<int> clanked;
    QList<int> thudded;
    std::uint32_t clanks = 0;
    std::uint32_t thuds = 0;
    for (int i = 0; i < driver.heard.size(); ++i) {
        const SoundScene &heard = driver.heard.at(i);
        const int picked = driver.events.at(i).carOf(YardEvents::PickedUp);
        if (heard.starts[Sound::Clank] != clanks) {
            QCOMPARE(heard.starts[Sound::Clank], clanks + 1);
            QVERIFY2(picked >= 0, qPrintable(QStringLiteral("frame %1: a clank without a pick-up").arg(i)));
            const QVector3D roof = picked == 0 ? firstRoof : secondRoof;
            const float away = (heard.places[SoundPlace::Hook] - roof).length();
            QVERIFY2(away < float(Scene::pickUpDistance),
                     qPrintable(QStringLiteral("car %1's clank is heard %2 from where it stood").arg(picked).arg(away)));
            clanked << picked;
            clanks = heard.starts[Sound::Clank];
        }
        const int setDown = driver.events.at(i).carOf(YardEvents::SetDown);
        if (heard.starts[Sound::Thud] != thuds) {
            QCOMPARE(heard.starts[Sound::Thud], thuds + 1);
            QCOMPARE(heard.starts[Sound::Crush], thuds + 1);
            QVERIFY2(setDown >= 0, qPrintable(QStringLiteral("frame %1: a thud without a set-down").arg(i)));
            QCOMPARE(heard.places[SoundPlace::Compactor], scene.compactor().position());
            thudded << setDown;
            thuds = heard.starts[Sound::Thud];
        }
    }
    QCOMPARE(clanked, QList<int>({0, 1}));
    QCOMPARE(thudded, QList<int>({0, 1}));
}

QTEST_GUILESS_MAIN(YardSoundTest)
#include "YardSoundTest.moc"
