#include "sound/Mixer.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int sampleRate = 48000;
constexpr int bufferFrames = 512;
constexpr double fullScale = 32767.0;
// A channel's share of a source straight ahead, with equal power on both.
constexpr double centre = 0.70710678;

// Interleaved stereo, left first.
using Samples = std::vector<std::int16_t>;

Samples play(Mixer &mixer, const SoundScene &scene, double seconds)
{
    const int buffers = int(std::ceil(seconds * sampleRate / bufferFrames));
    Samples samples(std::size_t(2 * bufferFrames * buffers));
    for (int b = 0; b < buffers; ++b)
        mixer.mix(scene, samples.data() + std::size_t(2 * bufferFrames * b), bufferFrames);
    return samples;
}

// The root mean square of one channel (0 left, 1 right), as a number of
// steps of the 16-bit scale.
double rms(const Samples &samples, int channel)
{
    double sum = 0.0;
    for (std::size_t i = std::size_t(channel); i < samples.size(); i += 2)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(2.0 * sum / double(samples.size()));
}

// The same of what one play adds to the other, sample by sample.
double rmsOfDifference(const Samples &with, const Samples &without, int channel)
{
    Samples difference(with.size());
    for (std::size_t i = 0; i < with.size(); ++i)
        difference[i] = std::int16_t(with[i] - without[i]);
    return rms(difference, channel);
}

int peak(const Samples &samples)
{
    int largest = 0;
    for (const std::int16_t sample : samples)
        largest = std::max(largest, std::abs(int(sample)));
    return largest;
}

// A yard with the listener standing right at the crane's motors and the
// compactor, facing -z with +x on its right; nothing moves.
SoundScene stillYard()
{
    SoundScene scene;
    scene.yard = true;
    scene.crane = QVector3D(0.0f, -2.0f, 0.0f);
    scene.hook = QVector3D(0.0f, 0.0f, 0.0f);
    scene.compactor = QVector3D(0.0f, 0.0f, 0.0f);
    scene.listener = QVector3D(0.0f, 0.0f, 0.0f);
    scene.listenerRight = QVector3D(1.0f, 0.0f, 0.0f);
    return scene;
}

enum What {
    Engine,
    Slewing,
    Hydraulics,
    Plates,
    Crush,
    Clank,
    Thud,
};

// The scene with one source made to sound; the short ones start with the
// scene's counts going up, after the mixer has seen them at 0.
SoundScene with(SoundScene scene, What what)
{
    switch (what) {
    case Engine:
        scene.driving = 1.0f;
        break;
    case Slewing:
        scene.slewing = 1.0f;
        break;
    case Hydraulics:
        scene.hydraulics = 1.0f;
        break;
    case Plates:
        scene.compacting = true;
        break;
    case Crush:
        scene.crushes = 1;
        break;
    case Clank:
        scene.pickUps = 1;
        break;
    case Thud:
        scene.setDowns = 1;
        break;
    }
    return scene;
}

} // namespace

Q_DECLARE_METATYPE(What)

// The mixer as the audio thread runs it, a buffer at a time, on plain
// buffers: no device is opened.
class MixerTest : public QObject
{
    Q_OBJECT

private slots:
    void engineIdlesAndRisesWhileDriving_data();
    void engineIdlesAndRisesWhileDriving();
    void eachSourceIsHeardAtItsLevel_data();
    void eachSourceIsHeardAtItsLevel();
    void eachSourceStaysWithinItsShare_data();
    void eachSourceStaysWithinItsShare();
    void shortSoundsPlayOnceAndEnd();
    void theSideASourceIsOnIsHeard_data();
    void theSideASourceIsOnIsHeard();
    void distanceAndVolumeLowerTheLevel_data();
    void distanceAndVolumeLowerTheLevel();
    void silentWhenMutedPausedOrWithoutAYard_data();
    void silentWhenMutedPausedOrWithoutAYard();
    void everythingAtOnceStaysBelowFullScale();
};

// Six harmonics with loudness 1, 0.6, 0.45, 0.3, 0.2 and 0.12 over their
// sum 2.67 have a root mean square of √(1.7069 / 2) / 2.67 = 0.3460; the
// engine's share is 0.24 of full scale, at a third of its loudness (0.35)
// idling and all of it at full speed; each channel takes 1/√2 of it.
void MixerTest::engineIdlesAndRisesWhileDriving_data()
{
    QTest::addColumn<float>("driving");
    QTest::addColumn<double>("expected");

    QTest::newRow("idling") << 0.0f << 0.3460 * 0.35 * 0.24 * centre * fullScale;
    QTest::newRow("half speed") << 0.5f << 0.3460 * (0.35 + 0.65 * 0.5) * 0.24 * centre * fullScale;
    QTest::newRow("full speed") << 1.0f << 0.3460 * 0.24 * centre * fullScale;
    QTest::newRow("more than full is full") << 3.0f << 0.3460 * 0.24 * centre * fullScale;
}

void MixerTest::engineIdlesAndRisesWhileDriving()
{
    QFETCH(float, driving);
    QFETCH(double, expected);

    Mixer mixer(sampleRate);
    SoundScene scene = stillYard();
    scene.driving = driving;
    play(mixer, scene, 0.5);
    const Samples heard = play(mixer, scene, 2.0);
    for (int channel = 0; channel < 2; ++channel) {
        const double level = rms(heard, channel);
        if (std::abs(level - expected) > 0.03 * expected)
            QFAIL(qPrintable(QStringLiteral("channel %1: the engine sounds at %2, expected %3 within 3 %")
                                 .arg(channel)
                                 .arg(level)
                                 .arg(expected)));
    }
}

// What each source adds to the idling engine, heard right at it. The
// slewing motor's three harmonics (0.6, 0.3, 0.1) have a root mean square of
// √(0.46 / 2) = 0.4796 of its share, 0.10. The sources made of noise have no
// exact level: each must reach a tenth of its share and can never pass it.
void MixerTest::eachSourceIsHeardAtItsLevel_data()
{
    QTest::addColumn<What>("what");
    QTest::addColumn<double>("least");
    QTest::addColumn<double>("most");

    const double slewing = 0.4796 * 0.10 * centre * fullScale;
    QTest::newRow("slewing motor") << Slewing << 0.97 * slewing << 1.03 * slewing;
    QTest::newRow("hydraulics") << Hydraulics << 0.1 * 0.12 * centre * fullScale << 0.12 * centre * fullScale;
    QTest::newRow("compactor's plates") << Plates << 0.1 * 0.14 * centre * fullScale << 0.14 * centre * fullScale;
    QTest::newRow("crush") << Crush << 0.1 * 0.20 * centre * fullScale << 0.20 * centre * fullScale;
    QTest::newRow("clank") << Clank << 0.1 * 0.08 * centre * fullScale << 0.08 * centre * fullScale;
    QTest::newRow("thud") << Thud << 0.1 * 0.10 * centre * fullScale << 0.10 * centre * fullScale;
}

void MixerTest::eachSourceIsHeardAtItsLevel()
{
    QFETCH(What, what);
    QFETCH(double, least);
    QFETCH(double, most);

    Mixer quiet(sampleRate);
    Mixer sounding(sampleRate);
    const SoundScene still = stillYard();
    play(quiet, still, 0.5);
    play(sounding, still, 0.5);
    // A short sound is measured over its loudest part, its first tenth.
    const double seconds = what >= Crush ? 0.1 : 2.0;
    const Samples without = play(quiet, still, seconds);
    const Samples withIt = play(sounding, with(still, what), seconds);
    for (int channel = 0; channel < 2; ++channel) {
        const double level = rmsOfDifference(withIt, without, channel);
        if (level < least || level > most)
            QFAIL(qPrintable(QStringLiteral("channel %1: heard at %2, expected from %3 to %4")
                                 .arg(channel)
                                 .arg(level)
                                 .arg(least)
                                 .arg(most)));
    }
}

// Each source alone, at its loudest, all of it in the right channel: its
// samples never pass its share of full scale, and come at least halfway to
// it. Since the shares add up to less than 1, everything at once cannot clip.
void MixerTest::eachSourceStaysWithinItsShare_data()
{
    QTest::addColumn<What>("what");
    QTest::addColumn<double>("share");

    QTest::newRow("engine") << Engine << 0.24;
    QTest::newRow("slewing motor") << Slewing << 0.10;
    QTest::newRow("hydraulics") << Hydraulics << 0.12;
    QTest::newRow("compactor's plates") << Plates << 0.14;
    QTest::newRow("crush") << Crush << 0.20;
    QTest::newRow("clank") << Clank << 0.08;
    QTest::newRow("thud") << Thud << 0.10;
}

void MixerTest::eachSourceStaysWithinItsShare()
{
    QFETCH(What, what);
    QFETCH(double, share);

    Mixer quiet(sampleRate);
    Mixer sounding(sampleRate);
    SoundScene still = stillYard();
    still.listener = QVector3D(-1.0f, 0.0f, 0.0f);
    // The engine always idles in a yard: it is heard against no yard at all.
    SoundScene without = still;
    without.yard = what != Engine;
    play(quiet, without, 0.5);
    play(sounding, still, 0.5);
    const Samples alone = play(quiet, without, 2.0);
    const Samples withIt = play(sounding, with(still, what), 2.0);
    Samples difference(alone.size());
    for (std::size_t i = 0; i < alone.size(); ++i)
        difference[i] = std::int16_t(withIt[i] - alone[i]);
    const int loudest = peak(difference);
    // One step for the rounding of each of the two plays.
    if (loudest > share * fullScale + 2.0 || loudest < 0.5 * share * fullScale)
        QFAIL(qPrintable(QStringLiteral("peak %1, expected from %2 to %3")
                             .arg(loudest)
                             .arg(0.5 * share * fullScale)
                             .arg(share * fullScale)));
}

// A count that stays where it is plays nothing more; one that goes up plays
// its sound once more from the start.
void MixerTest::shortSoundsPlayOnceAndEnd()
{
    Mixer quiet(sampleRate);
    Mixer sounding(sampleRate);
    SoundScene scene = stillYard();
    play(quiet, scene, 0.2);
    play(sounding, scene, 0.2);
    scene.crushes = scene.pickUps = scene.setDowns = 1;
    const Samples started = play(sounding, scene, 0.2);
    const Samples idle = play(quiet, stillYard(), 0.2);
    QVERIFY2(rmsOfDifference(started, idle, 0) > 500.0, "the short sounds did not start");
    // The longest, the crush, lasts 1.6 s.
    play(quiet, stillYard(), 2.0);
    play(sounding, scene, 2.0);
    const Samples later = play(sounding, scene, 0.5);
    const Samples idleLater = play(quiet, stillYard(), 0.5);
    QCOMPARE(rmsOfDifference(later, idleLater, 0), 0.0);
    scene.crushes = 2;
    const Samples again = play(sounding, scene, 0.1);
    const Samples idleAgain = play(quiet, stillYard(), 0.1);
    QVERIFY2(rmsOfDifference(again, idleAgain, 0) > 500.0, "a second crush was not heard");
}

// The engine, 3 away from the listener, whose right is +x; the pan keeps
// equal power: at an angle a to the right of straight ahead the right channel
// takes sin((1 + sin a) × 45°) and the left cos of it.
void MixerTest::theSideASourceIsOnIsHeard_data()
{
    // The listener's right and the source, on the ground (x and z).
    QTest::addColumn<float>("rightX");
    QTest::addColumn<float>("rightZ");
    QTest::addColumn<float>("atX");
    QTest::addColumn<float>("atZ");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("rightShare");

    QTest::newRow("ahead") << 1.0f << 0.0f << 0.0f << -3.0f << centre << centre;
    QTest::newRow("behind") << 1.0f << 0.0f << 0.0f << 3.0f << centre << centre;
    QTest::newRow("right") << 1.0f << 0.0f << 3.0f << 0.0f << 0.0 << 1.0;
    QTest::newRow("left") << 1.0f << 0.0f << -3.0f << 0.0f << 1.0 << 0.0;
    // sin 45° = 0.7071: (1.7071) × 45° = 76.82°.
    QTest::newRow("ahead and right") << 1.0f << 0.0f << 2.1213f << -2.1213f << 0.2280 << 0.9737;
    // Another camera, turned a quarter: its right is -z.
    QTest::newRow("turned camera, source at -z") << 0.0f << -1.0f << 0.0f << -3.0f << 0.0 << 1.0;
    QTest::newRow("turned camera, source at +x") << 0.0f << -1.0f << 3.0f << 0.0f << centre << centre;
}

void MixerTest::theSideASourceIsOnIsHeard()
{
    QFETCH(float, rightX);
    QFETCH(float, rightZ);
    QFETCH(float, atX);
    QFETCH(float, atZ);
    QFETCH(double, left);
    QFETCH(double, rightShare);

    Mixer mixer(sampleRate);
    SoundScene scene = stillYard();
    scene.driving = 1.0f;
    scene.listenerRight = QVector3D(rightX, 0.0f, rightZ);
    scene.crane = QVector3D(atX, -2.0f, atZ);
    // The compactor far away, silent anyway.
    scene.compactor = QVector3D(1000, 0, 0);
    play(mixer, scene, 0.5);
    const Samples heard = play(mixer, scene, 2.0);
    const double full = 0.3460 * 0.24 * fullScale;
    const double shares[2] = {left, rightShare};
    for (int channel = 0; channel < 2; ++channel) {
        const double level = rms(heard, channel);
        const double expected = full * shares[channel];
        if (std::abs(level - expected) > 0.03 * full)
            QFAIL(qPrintable(QStringLiteral("channel %1: heard at %2, expected %3").arg(channel).arg(level).arg(expected)));
    }
}

// Within 6 the level is full; beyond, 6 over the distance. The volume
// scales all of it.
void MixerTest::distanceAndVolumeLowerTheLevel_data()
{
    QTest::addColumn<float>("distance");
    QTest::addColumn<float>("volume");
    QTest::addColumn<double>("share");

    QTest::newRow("at the ear") << 0.0f << 1.0f << 1.0;
    QTest::newRow("within full level") << 6.0f << 1.0f << 1.0;
    QTest::newRow("twice as far") << 12.0f << 1.0f << 0.5;
    QTest::newRow("four times as far") << 24.0f << 1.0f << 0.25;
    QTest::newRow("ten times as far") << 60.0f << 1.0f << 0.1;
    QTest::newRow("half the volume") << 0.0f << 0.5f << 0.5;
    QTest::newRow("half the volume, twice as far") << 12.0f << 0.5f << 0.25;
    QTest::newRow("no volume") << 0.0f << 0.0f << 0.0;
    QTest::newRow("more than full volume is full") << 0.0f << 2.0f << 1.0;
}

void MixerTest::distanceAndVolumeLowerTheLevel()
{
    QFETCH(float, distance);
    QFETCH(float, volume);
    QFETCH(double, share);

    Mixer mixer(sampleRate);
    SoundScene scene = stillYard();
    scene.driving = 1.0f;
    scene.volume = volume;
    scene.crane = QVector3D(0.0f, -2.0f, -distance);
    scene.compactor = QVector3D(1000, 0, 0);
    play(mixer, scene, 0.5);
    const Samples heard = play(mixer, scene, 2.0);
    const double expected = 0.3460 * 0.24 * centre * fullScale * share;
    for (int channel = 0; channel < 2; ++channel) {
        const double level = rms(heard, channel);
        if (std::abs(level - expected) > 0.03 * 0.3460 * 0.24 * centre * fullScale)
            QFAIL(qPrintable(QStringLiteral("channel %1: heard at %2, expected %3").arg(channel).arg(level).arg(expected)));
    }
}

// Everything sounds; then the scene turns silent. The buffer in which it
// does fades out, and every sample after it is 0.
void MixerTest::silentWhenMutedPausedOrWithoutAYard_data()
{
    QTest::addColumn<bool>("muted");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("yard");

    QTest::newRow("muted") << true << false << true;
    QTest::newRow("paused") << false << true << true;
    QTest::newRow("no yard") << false << false << false;
}

void MixerTest::silentWhenMutedPausedOrWithoutAYard()
{
    QFETCH(bool, muted);
    QFETCH(bool, paused);
    QFETCH(bool, yard);

    Mixer mixer(sampleRate);
    SoundScene scene = stillYard();
    scene.driving = scene.slewing = scene.hydraulics = 1.0f;
    scene.compacting = true;
    play(mixer, scene, 0.2);
    scene.crushes = scene.pickUps = scene.setDowns = 1;
    const Samples loud = play(mixer, scene, 0.1);
    QVERIFY2(peak(loud) > 1000, qPrintable(QStringLiteral("the yard was not heard first: peak %1").arg(peak(loud))));

    scene.muted = muted;
    scene.paused = paused;
    scene.yard = yard;
    Samples fading(2 * bufferFrames);
    mixer.mix(scene, fading.data(), bufferFrames);
    const Samples silent = play(mixer, scene, 1.0);
    QCOMPARE(peak(silent), 0);

    // And back, with the motors still running.
    scene.muted = scene.paused = false;
    scene.yard = true;
    play(mixer, scene, 0.1);
    QVERIFY2(peak(play(mixer, scene, 0.2)) > 1000, "the yard was not heard again");
}

// Every source at its loudest, the short sounds started again and again so
// that their loudest moments meet, with the listener right beside the
// sources so that one channel takes all of each: no sample reaches full
// scale, for listeners and moments drawn at random.
void MixerTest::everythingAtOnceStaysBelowFullScale()
{
    double shares = 0.0;
    for (int source = 0; source < Mixer::sourceCount; ++source)
        shares += double(Mixer::peakShare(Mixer::Source(source)));
    QVERIFY2(shares < 1.0, qPrintable(QStringLiteral("the sources' shares add up to %1").arg(shares)));

    QRandomGenerator random(28);
    for (int run = 0; run < 20; ++run) {
        Mixer mixer(sampleRate);
        SoundScene scene = stillYard();
        scene.driving = scene.slewing = scene.hydraulics = 1.0f;
        scene.compacting = true;
        const float side = random.bounded(2) == 0 ? -1.0f : 1.0f;
        scene.listener = QVector3D(side * float(random.bounded(1.0)), 0.0f, float(random.bounded(0.1)));
        scene.volume = 1.0f;
        play(mixer, scene, 0.3);
        int loudest = 0;
        for (int shot = 0; shot < 40; ++shot) {
            ++scene.crushes;
            ++scene.pickUps;
            ++scene.setDowns;
            const Samples heard = play(mixer, scene, random.bounded(0.05));
            loudest = std::max(loudest, peak(heard));
        }
        if (loudest >= 32767)
            QFAIL(qPrintable(QStringLiteral("run %1: a sample reached full scale (%2)").arg(run).arg(loudest)));
        // Loud, too: half the scale and more at the sounds' starts.
        if (loudest < 16384)
            QFAIL(qPrintable(QStringLiteral("run %1: everything at once peaked at only %2").arg(run).arg(loudest)));
    }
}

QTEST_APPLESS_MAIN(MixerTest)
#include "MixerTest.moc"
