#include "sound/Limiter.h"
#include "sound/Mixer.h"
#include "support/SoundMeasure.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <vector>

using soundmeasure::Stereo;

namespace {

constexpr int sampleRate = 48000;
constexpr int bufferFrames = 512;
constexpr double fullScale = 32767.0;

Stereo play(Mixer &mixer, const SoundScene &scene, double seconds)
{
    const int buffers = int(std::ceil(seconds * sampleRate / bufferFrames));
    Stereo samples(std::size_t(2 * bufferFrames * buffers));
    for (int b = 0; b < buffers; ++b)
        mixer.mix(scene, samples.data() + std::size_t(2 * bufferFrames * b), bufferFrames);
    return samples;
}

int peak(const Stereo &samples)
{
    int largest = 0;
    for (const std::int16_t sample : samples)
        largest = std::max(largest, std::abs(int(sample)));
    return largest;
}

double decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// A yard whose every place stands at the reference distance straight ahead
// of the listener, who looks along -z with +x on the right; nothing works.
SoundScene stillYard()
{
    SoundScene scene;
    scene.yard = true;
    scene.listener = QVector3D(0.0f, 0.0f, 0.0f);
    scene.listenerRight = QVector3D(1.0f, 0.0f, 0.0f);
    for (QVector3D &place : scene.places)
        place = QVector3D(0.0f, 0.0f, -Mixer::referenceDistance);
    return scene;
}

// The scene with one sound at its fullest: a motor at full work, a short
// sound started (its count up from the 0 the mixer saw).
SoundScene with(SoundScene scene, Sound::Id sound, float work = 1.0f)
{
    if (soundTable()[sound].kind == SoundRow::Motor)
        scene.work[sound] = work;
    else
        ++scene.starts[sound];
    return scene;
}

double powerOf(double lufs)
{
    return std::pow(10.0, lufs / 10.0);
}

double largest(const std::vector<double> &values)
{
    double most = -1e9;
    for (const double value : values)
        most = std::max(most, value);
    return most;
}

// Each sound's table row, for the data tables.
void addSoundRows()
{
    QTest::addColumn<int>("sound");
    for (const SoundRow &row : soundTable())
        QTest::newRow(row.name) << int(row.sound);
}

} // namespace

// The mixer as the audio thread runs it, a buffer at a time, on plain
// buffers: no device is opened. Loudness and true peak are measured with
// libebur128.
class MixerTest : public QObject
{
    Q_OBJECT

private slots:
    void eachSoundPlaysAtItsRowsLoudness_data();
    void eachSoundPlaysAtItsRowsLoudness();
    void everythingAtOnceStaysBelowTheCeiling();
    void engineRisesInPitchWithItsWork_data();
    void engineRisesInPitchWithItsWork();
    void engineIsHeardAbove150Hz_data();
    void engineIsHeardAbove150Hz();
    void eachSoundHasItsOwnBand_data();
    void eachSoundHasItsOwnBand();
    void shortSoundsPlayOnceAndEnd();
    void theSideASourceIsOnIsHeard_data();
    void theSideASourceIsOnIsHeard();
    void distanceFallsOffAsTheClampedInverse_data();
    void distanceFallsOffAsTheClampedInverse();
    void silentWhenMutedPausedOrWithoutAYard_data();
    void silentWhenMutedPausedOrWithoutAYard();
    void nothingClicks_data();
    void nothingClicks();
};

// Each sound alone at the reference distance, at the full volume: a motor at
// full work over 3 s, a short sound over its loudest 400 ms (its largest
// momentary loudness), measured to EBU R128. The engine idles under every
// other sound, so its own power is taken out of theirs. And the limiter
// never acts on a sound alone: nothing pumps.
void MixerTest::eachSoundPlaysAtItsRowsLoudness_data()
{
    addSoundRows();
}

void MixerTest::eachSoundPlaysAtItsRowsLoudness()
{
    QFETCH(int, sound);
    const SoundRow &row = soundTable()[std::size_t(sound)];
    const bool motor = row.kind == SoundRow::Motor;
    const double seconds = motor ? 3.0 : 4.0;

    Mixer idle(sampleRate);
    Mixer sounding(sampleRate);
    const SoundScene still = stillYard();
    // Half a second for the motors to settle, in 100 ms steps.
    play(idle, still, 0.5);
    play(sounding, row.sound == Sound::Engine ? with(still, row.sound) : still, 0.5);
    sounding.resetLimiter();
    const Stereo alone = play(idle, still, seconds);
    const Stereo heard = play(sounding, with(still, row.sound), seconds);
    const soundmeasure::Loudness idleLoudness = soundmeasure::loudness(alone, sampleRate);
    const soundmeasure::Loudness loudness = soundmeasure::loudness(heard, sampleRate);
    double measured = motor ? loudness.integrated : largest(loudness.momentary);
    if (row.sound != Sound::Engine) {
        const double idlePower = powerOf(motor ? idleLoudness.integrated : largest(idleLoudness.momentary));
        measured = 10.0 * std::log10(powerOf(measured) - idlePower);
    }
    const double expected = double(loudnessGoal + row.loudness);
    if (std::abs(measured - expected) > 0.5)
        QFAIL(qPrintable(QStringLiteral("%1 plays at %2 LUFS, %3 expected within 0.5 LU")
                             .arg(QLatin1String(row.name))
                             .arg(measured, 0, 'f', 2)
                             .arg(expected, 0, 'f', 2)));
    if (sounding.limiterLeastGain() < 1.0f)
        QFAIL(qPrintable(QStringLiteral("the limiter took %1 alone down by %2 dB")
                             .arg(QLatin1String(row.name))
                             .arg(-decibels(double(sounding.limiterLeastGain())), 0, 'f', 2)));
}

// Every sound at its loudest at once, the short sounds started again and
// again so that their loudest moments meet, with the listener at the places
// themselves, where every sound is as loud as at the reference distance,
// for listeners and moments drawn at random: the limiter keeps every sample
// within its ceiling, and the true peak below -1 dBTP.
void MixerTest::everythingAtOnceStaysBelowTheCeiling()
{
    QRandomGenerator random(28);
    for (int run = 0; run < 5; ++run) {
        Mixer mixer(sampleRate);
        SoundScene scene = stillYard();
        for (const SoundRow &row : soundTable())
            scene = with(scene, row.sound);
        const float side = random.bounded(2) == 0 ? -1.0f : 1.0f;
        scene.listener = scene.places[0] + QVector3D(side * float(random.bounded(1.0)), 0.0f, float(random.bounded(0.1)));
        play(mixer, scene, 0.3);
        Stereo heard;
        for (int shot = 0; shot < 20; ++shot) {
            for (const SoundRow &row : soundTable())
                scene = with(scene, row.sound);
            const Stereo part = play(mixer, scene, random.bounded(0.1));
            heard.insert(heard.end(), part.begin(), part.end());
        }
        const int loudest = peak(heard);
        const soundmeasure::Loudness loudness = soundmeasure::loudness(heard, sampleRate);
        if (loudest > int(std::lround(double(Mixer::ceiling) * fullScale)) + 1 || loudness.truePeak > -1.0)
            QFAIL(qPrintable(QStringLiteral("run %1: peak %2, true peak %3 dBTP; at most %4 and -1 dBTP expected")
                                 .arg(run)
                                 .arg(loudest)
                                 .arg(loudness.truePeak, 0, 'f', 2)
                                 .arg(double(Mixer::ceiling) * fullScale, 0, 'f', 0)));
        // Loud, too: the limiter works, it does not silence.
        if (loudest < int(0.8 * double(Mixer::ceiling) * fullScale))
            QFAIL(qPrintable(QStringLiteral("run %1: everything at once peaked at only %2").arg(run).arg(loudest)));
    }
}

// The engine's firing rate, which the ear hears as its pitch, found by
// autocorrelation: 30 Hz idling (600 turns of the crank a minute, three
// firings a turn), rising in a straight line to 75 Hz at full work.
void MixerTest::engineRisesInPitchWithItsWork_data()
{
    QTest::addColumn<float>("work");
    QTest::addColumn<double>("hertz");

    QTest::newRow("idling") << 0.0f << 30.0;
    QTest::newRow("a quarter") << 0.25f << 41.25;
    QTest::newRow("half") << 0.5f << 52.5;
    QTest::newRow("three quarters") << 0.75f << 63.75;
    QTest::newRow("full") << 1.0f << 75.0;
}

void MixerTest::engineRisesInPitchWithItsWork()
{
    QFETCH(float, work);
    QFETCH(double, hertz);

    Mixer mixer(sampleRate);
    const SoundScene scene = with(stillYard(), Sound::Engine, work);
    play(mixer, scene, 0.5);
    const std::vector<float> heard = soundmeasure::mono(play(mixer, scene, 1.0));
    const double found = soundmeasure::fundamental(heard, sampleRate, 20.0, 120.0);
    if (std::abs(found - hertz) > 0.03 * hertz)
        QFAIL(qPrintable(QStringLiteral("the engine repeats at %1 Hz, %2 Hz expected within 3 %").arg(found).arg(hertz)));
}

// Small speakers play almost nothing below 150 Hz: the engine's pitch must
// be heard from its harmonics above. At least half its power lies there,
// idling and driving.
void MixerTest::engineIsHeardAbove150Hz_data()
{
    QTest::addColumn<float>("work");

    QTest::newRow("idling") << 0.0f;
    QTest::newRow("driving at half speed") << 0.5f;
    QTest::newRow("driving at full speed") << 1.0f;
}

void MixerTest::engineIsHeardAbove150Hz()
{
    QFETCH(float, work);

    Mixer mixer(sampleRate);
    const SoundScene scene = with(stillYard(), Sound::Engine, work);
    play(mixer, scene, 0.5);
    const soundmeasure::Spectrum spectrum(soundmeasure::mono(play(mixer, scene, 3.0)), sampleRate);
    const double share = spectrum.shareAbove(150.0);
    if (share < 0.5)
        QFAIL(qPrintable(QStringLiteral("%1 % of the engine's power lies above 150 Hz, at least 50 % expected").arg(100.0 * share)));
}

// Each sound is told by its spectrum: the octave band that holds most of its
// power, heard alone over the idling engine for 3 s (a motor at full work,
// a short sound over its whole length).
void MixerTest::eachSoundHasItsOwnBand_data()
{
    QTest::addColumn<int>("sound");
    QTest::addColumn<double>("octave");

    QTest::newRow("engine, its block") << int(Sound::Engine) << 250.0;
    QTest::newRow("slewing motor, the gears' mesh") << int(Sound::Slewing) << 2000.0;
    QTest::newRow("hydraulics, the pump's whine") << int(Sound::Hydraulics) << 500.0;
    QTest::newRow("plates, the pump's drone") << int(Sound::Plates) << 125.0;
    QTest::newRow("clank, the hook's first partial") << int(Sound::Clank) << 500.0;
    QTest::newRow("thud, its low body") << int(Sound::Thud) << 63.0;
    QTest::newRow("crush, the sheet's resonances") << int(Sound::Crush) << 1000.0;
}

void MixerTest::eachSoundHasItsOwnBand()
{
    QFETCH(int, sound);
    QFETCH(double, octave);

    Mixer mixer(sampleRate);
    const SoundScene still = stillYard();
    play(mixer, still, 0.5);
    const Sound::Id id = Sound::Id(sound);
    const double seconds = 3.0;
    const soundmeasure::Spectrum spectrum(soundmeasure::mono(play(mixer, with(still, id), seconds)), sampleRate);
    const double found = soundmeasure::loudestOctave(spectrum);
    if (found != octave) {
        QStringList shares;
        const double all = spectrum.power(0.0, 1e9);
        for (const double middle : soundmeasure::octaveMiddles)
            shares << QStringLiteral("%1 Hz %2 %").arg(middle).arg(100.0 * spectrum.power(middle / M_SQRT2, middle * M_SQRT2) / all, 0, 'f', 1);
        QFAIL(qPrintable(QStringLiteral("%1 is loudest in the octave at %2 Hz, %3 Hz expected; the octaves: %4")
                             .arg(QLatin1String(soundTable()[id].name))
                             .arg(found)
                             .arg(octave)
                             .arg(shares.join(QStringLiteral(", ")))));
    }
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
    for (const Sound::Id sound : {Sound::Clank, Sound::Thud, Sound::Crush})
        scene = with(scene, sound);
    const double idle = soundmeasure::rms(soundmeasure::mono(play(quiet, stillYard(), 0.2)));
    const double started = soundmeasure::rms(soundmeasure::mono(play(sounding, scene, 0.2)));
    QVERIFY2(started > 4.0 * idle, qPrintable(QStringLiteral("the short sounds did not start: %1 against %2 idling").arg(started).arg(idle)));
    // The longest, the crush, lasts 2.7 s.
    play(quiet, stillYard(), 3.0);
    play(sounding, scene, 3.0);
    QCOMPARE(play(sounding, scene, 0.5), play(quiet, stillYard(), 0.5));
    scene = with(scene, Sound::Crush);
    const double again = soundmeasure::rms(soundmeasure::mono(play(sounding, scene, 0.2)));
    QVERIFY2(again > 4.0 * idle, qPrintable(QStringLiteral("a second crush was not heard: %1 against %2").arg(again).arg(idle)));
}

// The crane's motors at full work at the reference distance; the listener's
// right is +x. The pan keeps equal power: at an angle a to the right of
// straight ahead the right channel takes sin((1 + sin a) × 45°) and the left
// cos of it.
void MixerTest::theSideASourceIsOnIsHeard_data()
{
    // The listener's right and the source's direction, on the ground (x, z).
    QTest::addColumn<float>("rightX");
    QTest::addColumn<float>("rightZ");
    QTest::addColumn<float>("atX");
    QTest::addColumn<float>("atZ");
    // The right channel's level over the left's, in dB.
    QTest::addColumn<double>("rightOverLeft");

    QTest::newRow("ahead") << 1.0f << 0.0f << 0.0f << -1.0f << 0.0;
    QTest::newRow("behind") << 1.0f << 0.0f << 0.0f << 1.0f << 0.0;
    // cos 90° is 0: silence on the far side, below -40 dB.
    QTest::newRow("right") << 1.0f << 0.0f << 1.0f << 0.0f << 40.0;
    QTest::newRow("left") << 1.0f << 0.0f << -1.0f << 0.0f << -40.0;
    // (1 + sin 45°) × 45° = 76.82°: tan of it is 12.64 dB.
    QTest::newRow("ahead and right") << 1.0f << 0.0f << 0.7071f << -0.7071f << 12.64;
    // A camera turned a quarter: its right is -z.
    QTest::newRow("turned camera, source at -z") << 0.0f << -1.0f << 0.0f << -1.0f << 40.0;
    QTest::newRow("turned camera, source at +x") << 0.0f << -1.0f << 1.0f << 0.0f << 0.0;
}

void MixerTest::theSideASourceIsOnIsHeard()
{
    QFETCH(float, rightX);
    QFETCH(float, rightZ);
    QFETCH(float, atX);
    QFETCH(float, atZ);
    QFETCH(double, rightOverLeft);

    Mixer mixer(sampleRate);
    SoundScene scene = with(stillYard(), Sound::Slewing);
    scene.listenerRight = QVector3D(rightX, 0.0f, rightZ);
    scene.places[SoundPlace::CraneMotor] = Mixer::referenceDistance * QVector3D(atX, 0.0f, atZ);
    play(mixer, scene, 0.5);
    const Stereo heard = play(mixer, scene, 1.0);
    const double left = soundmeasure::rms(soundmeasure::channel(heard, 0));
    const double right = soundmeasure::rms(soundmeasure::channel(heard, 1));
    const double found = decibels(std::max(right, 1e-9) / std::max(left, 1e-9));
    const bool ok = std::abs(rightOverLeft) >= 40.0 ? found * rightOverLeft >= rightOverLeft * rightOverLeft
                                                    : std::abs(found - rightOverLeft) <= 0.3;
    if (!ok)
        QFAIL(qPrintable(QStringLiteral("right over left %1 dB, %2 dB expected").arg(found).arg(rightOverLeft)));
}

// OpenAL's clamped inverse distance with a rolloff of 1: within the
// reference distance, 30, the level is full; beyond it, the reference over
// the distance, down to its value at 100. The volume scales all of it.
void MixerTest::distanceFallsOffAsTheClampedInverse_data()
{
    QTest::addColumn<float>("distance");
    QTest::addColumn<float>("volume");
    QTest::addColumn<double>("share");

    QTest::newRow("at the ear") << 0.0f << 1.0f << 1.0;
    QTest::newRow("half the reference") << 15.0f << 1.0f << 1.0;
    QTest::newRow("at the reference") << 30.0f << 1.0f << 1.0;
    QTest::newRow("twice as far") << 60.0f << 1.0f << 0.5;
    QTest::newRow("at the largest distance") << 100.0f << 1.0f << 0.3;
    QTest::newRow("beyond it") << 300.0f << 1.0f << 0.3;
    QTest::newRow("half the volume") << 30.0f << 0.5f << 0.5;
    QTest::newRow("half the volume, twice as far") << 60.0f << 0.5f << 0.25;
    QTest::newRow("no volume") << 30.0f << 0.0f << 0.0;
    QTest::newRow("more than full volume is full") << 30.0f << 2.0f << 1.0;
}

void MixerTest::distanceFallsOffAsTheClampedInverse()
{
    QFETCH(float, distance);
    QFETCH(float, volume);
    QFETCH(double, share);

    auto level = [](float distance, float volume) {
        Mixer mixer(sampleRate);
        SoundScene scene = with(stillYard(), Sound::Slewing);
        scene.volume = volume;
        scene.places[SoundPlace::CraneMotor] = QVector3D(0.0f, 0.0f, -distance);
        play(mixer, scene, 0.5);
        return soundmeasure::rms(soundmeasure::mono(play(mixer, scene, 1.0)));
    };
    const double reference = level(Mixer::referenceDistance, 1.0f);
    const double found = level(distance, volume) / reference;
    if (std::abs(found - share) > 0.01)
        QFAIL(qPrintable(QStringLiteral("heard at %1 of the reference's level, %2 expected").arg(found).arg(share)));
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
    for (const SoundRow &row : soundTable()) {
        if (row.kind == SoundRow::Motor)
            scene = with(scene, row.sound);
    }
    play(mixer, scene, 0.2);
    for (const SoundRow &row : soundTable()) {
        if (row.kind == SoundRow::Shot)
            scene = with(scene, row.sound);
    }
    const Stereo loud = play(mixer, scene, 0.1);
    QVERIFY2(peak(loud) > 1000, qPrintable(QStringLiteral("the yard was not heard first: peak %1").arg(peak(loud))));

    scene.muted = muted;
    scene.paused = paused;
    scene.yard = yard;
    Stereo fading(2 * bufferFrames);
    mixer.mix(scene, fading.data(), bufferFrames);
    QCOMPARE(peak(play(mixer, scene, 1.0)), 0);

    // And back, with the motors still running.
    scene.muted = scene.paused = false;
    scene.yard = true;
    play(mixer, scene, 0.1);
    QVERIFY2(peak(play(mixer, scene, 0.2)) > 1000, "the yard was not heard again");
}

namespace {

enum Change {
    Mute,
    Unmute,
    Pause,
    CameraCut,
    MotorStarts,
    MotorStops,
    ShotStartsAndEnds,
};

} // namespace

Q_DECLARE_METATYPE(Change)

// No click: a change of the scene never steps from one sample to the next by
// more than the sound itself does. The bound, derived:
//
// - The mute, the pause and the volume scale the limiter's output z by a
//   master gain m that moves linearly across one buffer of N = 512 frames;
//   a camera cut moves each sound's gain g the same way. For y = g x,
//   |y[n] − y[n−1]| ≤ g|x[n] − x[n−1]| + |g[n] − g[n−1]| |x[n−1]| ≤ S + P/N,
//   where S is the largest step and P the largest sample of the sound before
//   and after the change, each played steadily on a mixer of its own.
// - A motor's work w glides towards the yard's with a time constant of 60 ms
//   (T = 2880 frames), so its level moves by at most 1/T of its full level a
//   sample; beside it the engine idles, whose steps add to the motor's: the
//   bound is S_idle + S_motor + P_motor/T, the motor's S and P those of what
//   it adds to the idle at full work.
// - A short sound's table begins and ends at 0: what it adds to the idling
//   yard (the output less the idle's, sample by sample) steps at its first
//   and its last sample by no more than the two roundings, 2.
//
// Two steps more allow for the rounding of the 16-bit samples, four where
// the motor's part is the difference of two roundings. Played abruptly,
// each change would step by up to P: with the motors' tones, whose steps are
// a fraction of their peak, well above the bound.
void MixerTest::nothingClicks_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("sound");

    QTest::newRow("mute") << Mute << int(Sound::Engine);
    QTest::newRow("unmute") << Unmute << int(Sound::Engine);
    QTest::newRow("pause") << Pause << int(Sound::Engine);
    QTest::newRow("camera cut") << CameraCut << int(Sound::Engine);
    for (const SoundRow &row : soundTable()) {
        if (row.kind == SoundRow::Motor && row.sound != Sound::Engine) {
            QTest::addRow("%s starts", row.name) << MotorStarts << int(row.sound);
            QTest::addRow("%s stops", row.name) << MotorStops << int(row.sound);
        } else if (row.kind == SoundRow::Shot) {
            QTest::addRow("%s starts and ends", row.name) << ShotStartsAndEnds << int(row.sound);
        }
    }
}

void MixerTest::nothingClicks()
{
    QFETCH(Change, change);
    QFETCH(int, sound);

    const Sound::Id id = Sound::Id(sound);
    // The listener turned so that the place is ahead and to the right; a
    // cut turns it to the left.
    SoundScene before = stillYard();
    before.places[SoundPlace::CraneMotor] = QVector3D(10.0f, 0.0f, -20.0f);
    SoundScene after = before;
    switch (change) {
    case Mute:
        before = with(before, id);
        after = before;
        after.muted = true;
        break;
    case Unmute:
        before = with(before, id);
        after = before;
        before.muted = true;
        break;
    case Pause:
        before = with(before, id);
        after = before;
        after.paused = true;
        break;
    case CameraCut:
        before = with(before, id);
        after = before;
        after.listenerRight = -before.listenerRight;
        break;
    case MotorStarts:
        after = with(before, id);
        break;
    case MotorStops:
        before = with(before, id);
        break;
    case ShotStartsAndEnds:
        after = with(before, id);
        break;
    }

    // The steady sounds, each on a mixer of its own, all started together:
    // the idling yard, and the scene on each side of the change, with their
    // largest steps S and samples P; and what the motor adds to the idle,
    // sample by sample. Their stretch is ten times as long as the one
    // checked, so that the motors' noise (the brushes, the oil, the relief
    // valve) reaches its own extremes there.
    constexpr double changeSeconds = 1.0;
    constexpr double steadySeconds = 10.0 * changeSeconds;
    Mixer idleMixer(sampleRate);
    play(idleMixer, stillYard(), 0.5);
    const Stereo idle = play(idleMixer, stillYard(), steadySeconds);
    const int idleStep = soundmeasure::largestStep(idle, 0, idle.size() / 2);
    int steadyStep = 0;
    int steadyPeak = 0;
    int aloneStep = 0;
    int alonePeak = 0;
    Stereo steadyBefore;
    for (const SoundScene *steady : {&before, &after}) {
        Mixer mixer(sampleRate);
        play(mixer, *steady, 0.5);
        const Stereo heard = play(mixer, *steady, steadySeconds);
        if (steady == &before)
            steadyBefore = heard;
        steadyStep = std::max(steadyStep, soundmeasure::largestStep(heard, 0, heard.size() / 2));
        steadyPeak = std::max(steadyPeak, peak(heard));
        Stereo alone(heard.size());
        for (std::size_t i = 0; i < heard.size(); ++i)
            alone[i] = std::int16_t(heard[i] - idle[i]);
        aloneStep = std::max(aloneStep, soundmeasure::largestStep(alone, 0, alone.size() / 2));
        alonePeak = std::max(alonePeak, peak(alone));
    }

    // The change comes at the end of the buffer where the steady sound is
    // furthest from 0 within its first second, so that an abrupt change
    // would step the most there. A motor that starts has run and come to
    // rest first, and a yard unmuted has run before the mute, so that the
    // sound starts again where it stood, not at 0.
    const int leadBuffers = int(std::ceil(0.5 * sampleRate / bufferFrames));
    int loudestBuffer = 0;
    int loudest = -1;
    for (int b = 1; b < sampleRate / bufferFrames; ++b) {
        const std::size_t last = std::size_t(b * bufferFrames - 1);
        const int value = std::max(std::abs(int(steadyBefore[2 * last])), std::abs(int(steadyBefore[2 * last + 1])));
        if (value > loudest) {
            loudest = value;
            loudestBuffer = b;
        }
    }
    const bool ranFirst = change == MotorStarts || change == Unmute;
    auto played = [&](const SoundScene &then) {
        Mixer mixer(sampleRate);
        Stereo heard;
        auto keep = [&heard](const Stereo &part) { heard.insert(heard.end(), part.begin(), part.end()); };
        if (ranFirst) {
            keep(play(mixer, after, 0.5));
            keep(play(mixer, before, 1.5));
        }
        for (int b = 0; b < leadBuffers + loudestBuffer; ++b)
            keep(play(mixer, before, double(bufferFrames) / sampleRate));
        keep(play(mixer, then, change == ShotStartsAndEnds ? 4.0 : changeSeconds));
        return heard;
    };
    const Stereo heard = played(after);
    const std::size_t ranBuffers = ranFirst ? std::size_t(std::ceil(0.5 * sampleRate / bufferFrames) + std::ceil(1.5 * sampleRate / bufferFrames)) : 0;
    const std::size_t changeAt = (ranBuffers + std::size_t(leadBuffers + loudestBuffer)) * bufferFrames;
    const std::size_t lookAhead = std::size_t(std::lround(Limiter::lookAheadSeconds * sampleRate));
    int bound = 0;
    int found = 0;
    switch (change) {
    case Mute:
    case Unmute:
    case Pause:
    case CameraCut:
        bound = steadyStep + steadyPeak / bufferFrames + 2;
        found = soundmeasure::largestStep(heard, changeAt, changeAt + 2 * bufferFrames);
        break;
    case MotorStarts:
    case MotorStops:
        bound = idleStep + aloneStep + alonePeak / 2880 + 4;
        found = soundmeasure::largestStep(heard, changeAt, heard.size() / 2);
        break;
    case ShotStartsAndEnds: {
        // The short sound comes out after the limiter's look-ahead; it ends
        // where the output meets the idle again, sample for sample.
        const Stereo without = played(before);
        std::size_t end = heard.size() / 2;
        while (end > 0 && heard[2 * (end - 1)] == without[2 * (end - 1)] && heard[2 * end - 1] == without[2 * end - 1])
            --end;
        QVERIFY2(end > changeAt + lookAhead + 100, "the short sound was not heard");
        Stereo shot(heard.size());
        for (std::size_t i = 0; i < heard.size(); ++i)
            shot[i] = std::int16_t(heard[i] - without[i]);
        bound = 2;
        found = std::max(soundmeasure::largestStep(shot, changeAt + lookAhead, changeAt + lookAhead + 1),
                         soundmeasure::largestStep(shot, end, end + 1));
        break;
    }
    }
    qInfo("largest step %d, bound %d (steady step %d, peak %d)", found, bound, steadyStep, steadyPeak);
    if (found > bound)
        QFAIL(qPrintable(QStringLiteral("a step of %1 where at most %2 is the sound's own (steady: step %3, peak %4; "
                                        "idle: step %5; the motor alone: step %6, peak %7)")
                             .arg(found)
                             .arg(bound)
                             .arg(steadyStep)
                             .arg(steadyPeak)
                             .arg(idleStep)
                             .arg(aloneStep)
                             .arg(alonePeak)));
}

QTEST_APPLESS_MAIN(MixerTest)
#include "MixerTest.moc"
