#include "app/YardSound.h"
#include "sound/Mixer.h"
#include "support/SoundMeasure.h"
#include "support/YardDriver.h"
#include "world/Scene.h"

#include <QtTest>

#include <memory>

using soundmeasure::Stereo;

namespace {

constexpr int sampleRate = 48000;
constexpr int frameMs = YardDriver::routeFrameMs;
constexpr int framesPerFrame = sampleRate * frameMs / 1000;

// The route's frames, each followed by its sound: the yard heard after the
// frame and mixed for as long as the frame took, as the program does.
class HearingDriver : public SceneDriver
{
public:
    explicit HearingDriver(Scene &scene)
        : SceneDriver(scene)
        , m_mixer(sampleRate)
    {
    }

    void frame(int milliseconds) override
    {
        SceneDriver::frame(milliseconds);
        m_sound.listen(scene());
        const std::size_t at = sound.size();
        sound.resize(at + std::size_t(2 * framesPerFrame));
        m_mixer.mix(m_sound.scene(), sound.data() + at, framesPerFrame);
        if (scene().events().contains(YardEvents::SetDown))
            setDownAt = at / 2;
    }

    // Where the output stands, in frames of audio.
    std::size_t now() const { return sound.size() / 2; }

    Stereo sound;
    std::size_t setDownAt = 0;

private:
    YardSound m_sound;
    Mixer m_mixer;
};

QString figure(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

// The car's whole route heard from the start camera, the overview, at the
// full volume: the yard's frame driven as the route test drives it, every
// frame's sound mixed as the audio thread mixes it, and measured to EBU R128
// with libebur128.
class SoundRouteTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void routePlaysAtTheLoudnessGoal();
    void crushIsTheLoudestMomentAndTheIdleTheQuietest();

private:
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<HearingDriver> m_driver;
    // From the route's first frame to the compactor back at rest; before it
    // the yard stands for three seconds.
    std::size_t m_routeFrom = 0;
    std::size_t m_routeTo = 0;
};

void SoundRouteTest::initTestCase()
{
    m_scene = std::make_unique<Scene>();
    m_driver = std::make_unique<HearingDriver>(*m_scene);
    for (int i = 0; i < 3000 / frameMs; ++i)
        m_driver->frame(frameMs);
    m_routeFrom = m_driver->now();
    m_driver->driveToTheCar();
    m_driver->carryToTheCompactor();
    for (int i = 0; i < 1000 && m_scene->report().car != YardReport::CarCrushed; ++i)
        m_driver->frame(frameMs);
    QCOMPARE(m_scene->report().car, YardReport::CarCrushed);
    m_routeTo = m_driver->now();
}

void SoundRouteTest::cleanupTestCase()
{
    m_driver.reset();
    m_scene.reset();
}

// -23 LUFS within 2 LU, as games for home platforms play, with a true peak
// of at most -1 dBTP.
void SoundRouteTest::routePlaysAtTheLoudnessGoal()
{
    const Stereo route(m_driver->sound.begin() + std::ptrdiff_t(2 * m_routeFrom),
                       m_driver->sound.begin() + std::ptrdiff_t(2 * m_routeTo));
    const soundmeasure::Loudness loudness = soundmeasure::loudness(route, sampleRate);
    qInfo("the route over %.1f s: %.2f LUFS, true peak %.2f dBTP", double(route.size()) / 2.0 / sampleRate,
          loudness.integrated, loudness.truePeak);
    if (std::abs(loudness.integrated - double(loudnessGoal)) > 2.0)
        QFAIL(qPrintable(QStringLiteral("the route plays at %1 LUFS, %2 within 2 LU expected")
                             .arg(figure(loudness.integrated))
                             .arg(double(loudnessGoal))));
    if (loudness.truePeak > -1.0)
        QFAIL(qPrintable(QStringLiteral("the route's true peak is %1 dBTP, at most -1 expected").arg(figure(loudness.truePeak))));
}

// Every 400 ms window, one each 100 ms: the loudest lies within the crush
// (ending from 0.8 s after the set-down, when the thud that starts with it
// has passed, to the end of its 2.7 s and the window after), and
// every window of the standing yard is quieter than every window of the
// route.
void SoundRouteTest::crushIsTheLoudestMomentAndTheIdleTheQuietest()
{
    const soundmeasure::Loudness loudness = soundmeasure::loudness(m_driver->sound, sampleRate);
    const std::vector<double> &momentary = loudness.momentary;
    // Window k ends at (k + 4) tenths of a second.
    auto endOf = [](std::size_t window) { return (window + 4) * std::size_t(sampleRate) / 10; };
    std::size_t loudest = 0;
    for (std::size_t k = 0; k < momentary.size(); ++k) {
        if (momentary[k] > momentary[loudest])
            loudest = k;
    }
    // The thud starts with the crush and is loud for its first 0.3 s: the
    // loudest window ends after the thud's has passed.
    const std::size_t crushFrom = m_driver->setDownAt + std::size_t(0.8 * sampleRate);
    const std::size_t crushTo = m_driver->setDownAt + std::size_t(3.1 * sampleRate);
    const std::size_t loudestEnd = endOf(loudest);
    if (loudestEnd <= crushFrom || loudestEnd > crushTo)
        QFAIL(qPrintable(QStringLiteral("the loudest moment, %1 LUFS, ends at %2 s; the crush from %3 s to %4 s")
                             .arg(figure(momentary[loudest]))
                             .arg(double(loudestEnd) / sampleRate)
                             .arg(double(crushFrom) / sampleRate)
                             .arg(double(crushTo) / sampleRate)));

    double loudestIdle = -1e9;
    double quietestRoute = 1e9;
    for (std::size_t k = 0; k < momentary.size(); ++k) {
        const std::size_t end = endOf(k);
        const std::size_t start = end - std::size_t(sampleRate) * 4 / 10;
        if (end <= m_routeFrom)
            loudestIdle = std::max(loudestIdle, momentary[k]);
        else if (start >= m_routeFrom && end <= m_routeTo)
            quietestRoute = std::min(quietestRoute, momentary[k]);
    }
    qInfo("loudest moment %.2f LUFS, ending %.1f s after the set-down; the route's quietest %.2f LUFS, the idle's loudest %.2f LUFS",
          momentary[loudest], double(loudestEnd - m_driver->setDownAt) / sampleRate, quietestRoute, loudestIdle);
    if (loudestIdle >= quietestRoute)
        QFAIL(qPrintable(QStringLiteral("the idle reaches %1 LUFS, the route falls to %2 LUFS")
                             .arg(figure(loudestIdle))
                             .arg(figure(quietestRoute))));
}

QTEST_GUILESS_MAIN(SoundRouteTest)
#include "SoundRouteTest.moc"
