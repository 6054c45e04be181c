#include "sound/Mixer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

constexpr double twoPi = 6.283185307179586;

// The shares of full scale: together 0.98, so that all of them at once,
// each at its loudest and right at the ear, stay below full scale.
constexpr float shares[Mixer::sourceCount] = {
    0.24f, // Engine
    0.10f, // Slewing
    0.12f, // Hydraulics
    0.14f, // Plates
    0.20f, // Crush
    0.08f, // Clank
    0.10f, // Thud
};

// The engine idles at a third of its loudness and a low pitch, and rises in
// both as the crane drives.
constexpr float idleLoudness = 0.35f;
constexpr double idleHertz = 38.0;
constexpr double drivingHertzRise = 26.0;
// The slewing motor's whine, the hydraulic pump's tone, the plates' hum.
constexpr double slewHertz = 150.0;
constexpr double pumpHertz = 90.0;
constexpr double pumpHertzRise = 30.0;
constexpr double humHertz = 48.0;
// How often the squeezed metal creaks, per second.
constexpr double creakHertz = 1.7;
// How long a motor's level takes to come most of the way (1 − 1/e) to what
// the yard asks.
constexpr double glideSeconds = 0.06;

float clampUnit(float value)
{
    return std::clamp(value, -1.0f, 1.0f);
}

// A sound's samples brought to a peak of exactly 1.
void normalise(std::vector<float> &samples)
{
    float peak = 0.0f;
    for (const float sample : samples)
        peak = std::max(peak, std::abs(sample));
    if (peak > 0.0f) {
        for (float &sample : samples)
            sample /= peak;
    }
}

// A small generator of its own, so that every run and every test hears the
// same noise.
struct Noise
{
    std::uint32_t state = 0x9e3779b9u;
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
};

// The crush: metal torn and folded, broadband crackle in bursts over a low
// groan, dying away over a second and a half.
std::vector<float> crushSound(int sampleRate)
{
    constexpr double seconds = 1.6;
    std::vector<float> samples(std::size_t(seconds * sampleRate));
    Noise noise;
    float burst = 0.0f;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / sampleRate;
        const double envelope = std::exp(-1.6 * t);
        // A new crack now and then, each fading within a few hundredths.
        if (noise.next() > 0.9985f)
            burst = 1.0f;
        burst *= 0.9992f;
        const double crackle = noise.next() * (0.45 + 0.55 * burst);
        const double groan = std::sin(twoPi * 33.0 * t + 2.0 * std::sin(twoPi * 3.0 * t));
        samples[i] = float(envelope * (0.75 * crackle + 0.25 * groan));
    }
    normalise(samples);
    return samples;
}

// The clank of the hook taking the car: a few inharmonic partials of struck
// steel that ring out quickly.
std::vector<float> clankSound(int sampleRate)
{
    constexpr double seconds = 0.6;
    constexpr double partials[][3] = {
        // hertz, loudness, decay per second
        {523.0, 1.0, 9.0},
        {1187.0, 0.7, 12.0},
        {1853.0, 0.5, 16.0},
        {2731.0, 0.35, 22.0},
    };
    std::vector<float> samples(std::size_t(seconds * sampleRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / sampleRate;
        double sum = 0.0;
        for (const auto &partial : partials)
            sum += partial[1] * std::exp(-partial[2] * t) * std::sin(twoPi * partial[0] * t);
        samples[i] = float(sum);
    }
    normalise(samples);
    return samples;
}

// The car set down: a low, falling thump.
std::vector<float> thudSound(int sampleRate)
{
    constexpr double seconds = 0.6;
    std::vector<float> samples(std::size_t(seconds * sampleRate));
    double phase = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / sampleRate;
        const double hertz = 40.0 + 30.0 * std::exp(-8.0 * t);
        phase += twoPi * hertz / sampleRate;
        samples[i] = float(std::exp(-7.0 * t) * std::sin(phase));
    }
    normalise(samples);
    return samples;
}

// The sines of 2x to 6x from the sine and cosine of x, by the recurrence
// sin(kx) = 2 cos x sin((k − 1)x) − sin((k − 2)x).
void harmonics(double cos, double sin, double (&out)[7])
{
    out[0] = 0.0;
    out[1] = sin;
    for (int k = 2; k < 7; ++k)
        out[k] = 2.0 * cos * out[k - 1] - out[k - 2];
}

} // namespace

void Mixer::Tone::tune(double hertz, int sampleRate)
{
    stepCos = std::cos(twoPi * hertz / sampleRate);
    stepSin = std::sin(twoPi * hertz / sampleRate);
    const double length = std::sqrt(cos * cos + sin * sin);
    cos /= length;
    sin /= length;
}

float Mixer::peakShare(Source source)
{
    return shares[source];
}

Mixer::Mixer(int sampleRate)
    : m_sampleRate(sampleRate)
    , m_glide(float(1.0 - std::exp(-1.0 / (glideSeconds * sampleRate))))
{
    m_crush.samples = crushSound(sampleRate);
    m_clank.samples = clankSound(sampleRate);
    m_thud.samples = thudSound(sampleRate);
    for (Shot *shot : {&m_crush, &m_clank, &m_thud})
        shot->position = shot->samples.size();
}

float Mixer::noise()
{
    m_noise ^= m_noise << 13;
    m_noise ^= m_noise >> 17;
    m_noise ^= m_noise << 5;
    return float(m_noise) / 2147483648.0f - 1.0f;
}

// Equal power from side to side: straight ahead each channel takes 1/√2.
Mixer::Channels Mixer::placed(const SoundScene &scene, const QVector3D &at, Source source) const
{
    if (!scene.yard || scene.paused || scene.muted)
        return {};
    const QVector3D towards = at - scene.listener;
    const float distance = towards.length();
    const float level = distance <= fullLevelDistance ? 1.0f : fullLevelDistance / distance;
    const float side = distance > 0.0f ? clampUnit(QVector3D::dotProduct(towards / distance, scene.listenerRight)) : 0.0f;
    const double angle = (double(side) + 1.0) * twoPi / 8.0;
    const float gain = std::clamp(scene.volume, 0.0f, 1.0f) * level * shares[source];
    return {gain * float(std::cos(angle)), gain * float(std::sin(angle))};
}

// The first scene only sets the counts: what happened before the mixer
// listened is not played.
void Mixer::startShots(const SoundScene &scene)
{
    const std::pair<Shot *, std::uint32_t> shots[] = {
        {&m_crush, scene.crushes},
        {&m_clank, scene.pickUps},
        {&m_thud, scene.setDowns},
    };
    for (const auto &[shot, count] : shots) {
        if (m_started && count != shot->count)
            shot->position = 0;
        shot->count = count;
    }
    m_started = true;
}

void Mixer::mix(const SoundScene &scene, std::int16_t *out, int frames)
{
    if (frames <= 0)
        return;
    if (scene.yard)
        startShots(scene);

    const QVector3D motor = scene.crane + QVector3D(0.0f, 2.0f, 0.0f);
    const QVector3D *const places[sourceCount] = {
        &motor,
        &motor,
        &motor,
        &scene.compactor,
        &scene.compactor,
        &scene.hook,
        &scene.compactor,
    };
    std::array<Channels, sourceCount> from = m_gains;
    std::array<Channels, sourceCount> steps{};
    for (int source = 0; source < sourceCount; ++source) {
        const Channels to = placed(scene, *places[source], Source(source));
        steps[source] = {(to.left - from[source].left) / float(frames), (to.right - from[source].right) / float(frames)};
        m_gains[source] = to;
    }

    const float aimDriving = std::clamp(scene.driving, 0.0f, 1.0f);
    const float aimSlewing = std::clamp(scene.slewing, 0.0f, 1.0f);
    const float aimHydraulics = std::clamp(scene.hydraulics, 0.0f, 1.0f);
    const float aimPlates = scene.compacting ? 1.0f : 0.0f;
    // The engine's and the pump's pitch follow their levels a buffer at a
    // time, 10 ms apart, which the ear hears as a glide.
    m_engineTone.tune(idleHertz + drivingHertzRise * double(m_driving), m_sampleRate);
    m_slewTone.tune(slewHertz, m_sampleRate);
    m_pumpTone.tune(pumpHertz + pumpHertzRise * double(m_hydraulics), m_sampleRate);
    m_humTone.tune(humHertz, m_sampleRate);
    m_creakTone.tune(creakHertz, m_sampleRate);

    for (int i = 0; i < frames; ++i) {
        m_driving += m_glide * (aimDriving - m_driving);
        m_slewing += m_glide * (aimSlewing - m_slewing);
        m_hydraulics += m_glide * (aimHydraulics - m_hydraulics);
        m_plates += m_glide * (aimPlates - m_plates);

        float voices[sourceCount] = {};

        double engine[7];
        harmonics(m_engineTone.cos, m_engineTone.sin, engine);
        m_engineTone.step();
        // Six harmonics, weighted to a sum of 2.67: a diesel's rough buzz.
        const double buzz = (engine[1] + 0.6 * engine[2] + 0.45 * engine[3] + 0.3 * engine[4] + 0.2 * engine[5]
                             + 0.12 * engine[6])
                            / 2.67;
        voices[Engine] = float(buzz) * (idleLoudness + (1.0f - idleLoudness) * m_driving);

        double whine[7];
        harmonics(m_slewTone.cos, m_slewTone.sin, whine);
        m_slewTone.step();
        voices[Slewing] = float(0.6 * whine[1] + 0.3 * whine[2] + 0.1 * whine[3]) * m_slewing;

        // The pump's tone rises with the flow, over the hiss of the oil.
        m_hiss += 0.12f * (noise() - m_hiss);
        voices[Hydraulics] = (0.5f * float(m_pumpTone.sin) + 0.5f * clampUnit(3.0f * m_hiss)) * m_hydraulics;
        m_pumpTone.step();

        m_creak += 0.05f * (noise() - m_creak);
        const double humSin = m_humTone.sin;
        const float hum = float(0.4 * humSin + 0.2 * 2.0 * humSin * m_humTone.cos);
        const float squeeze = 0.4f * clampUnit(4.0f * m_creak) * float(0.5 + 0.5 * m_creakTone.sin);
        voices[Plates] = (hum + squeeze) * m_plates;
        m_humTone.step();
        m_creakTone.step();

        Shot *const shots[] = {&m_crush, &m_clank, &m_thud};
        const Source shotSources[] = {Crush, Clank, Thud};
        for (int k = 0; k < 3; ++k) {
            Shot &shot = *shots[k];
            if (shot.playing())
                voices[shotSources[k]] = shot.samples[shot.position++];
        }

        float left = 0.0f;
        float right = 0.0f;
        const float reached = float(i + 1);
        for (int source = 0; source < sourceCount; ++source) {
            left += voices[source] * (from[source].left + steps[source].left * reached);
            right += voices[source] * (from[source].right + steps[source].right * reached);
        }
        // The shares keep the sum within full scale; the clamp only guards
        // against rounding.
        out[2 * i] = std::int16_t(std::lround(clampUnit(left) * 32767.0f));
        out[2 * i + 1] = std::int16_t(std::lround(clampUnit(right) * 32767.0f));
    }
}
