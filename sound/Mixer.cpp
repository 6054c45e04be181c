#include "sound/Mixer.h"

#include "sound/Loudness.h"
#include "sound/Synthesis.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// How long a motor's work takes to come most of the way (1 − 1/e) to what
// the yard asks.
constexpr double glideSeconds = 0.06;
// Within this of what the yard asks a motor's work has arrived: 100 dB
// below its full work, so that a motor coming to rest is at rest.
constexpr double settledWork = 1e-5;

// A motor is measured at full work after it has settled, a short sound over
// all of it.
constexpr double settleSeconds = 0.25;
constexpr double measureSeconds = 1.0;
constexpr double longestShotSeconds = 20.0;

// What a voice of the row sounds like: a voice of its own, so that the one
// that plays starts fresh.
std::vector<float> probe(const SoundRow &row, int sampleRate)
{
    const std::unique_ptr<Voice> voice = row.make(sampleRate);
    constexpr int block = 512;
    std::vector<float> work(block, row.kind == SoundRow::Motor ? 1.0f : 0.0f);
    std::vector<float> samples;
    std::vector<float> buffer(block);
    if (row.kind == SoundRow::Motor) {
        for (int i = 0; i < int(settleSeconds * sampleRate); i += block)
            voice->render(work.data(), buffer.data(), block);
        while (samples.size() < std::size_t(measureSeconds * sampleRate)) {
            voice->render(work.data(), buffer.data(), block);
            samples.insert(samples.end(), buffer.begin(), buffer.end());
        }
    } else {
        voice->start();
        while (!voice->isSilent(0.0f) && samples.size() < std::size_t(longestShotSeconds * sampleRate)) {
            voice->render(work.data(), buffer.data(), block);
            samples.insert(samples.end(), buffer.begin(), buffer.end());
        }
    }
    return samples;
}

} // namespace

float Mixer::distanceGain(float distance)
{
    return referenceDistance / std::clamp(distance, referenceDistance, largestDistance);
}

Mixer::Mixer(int sampleRate)
    : m_sampleRate(sampleRate)
    , m_glide(1.0 - std::exp(-1.0 / (glideSeconds * sampleRate)))
    , m_limiter(sampleRate, ceiling)
{
    for (const SoundRow &row : soundTable()) {
        m_voices[row.sound] = row.make(sampleRate);
        const std::vector<float> samples = probe(row, sampleRate);
        const double loudness = row.kind == SoundRow::Motor ? integratedLoudness(samples, sampleRate)
                                                            : largestMomentaryLoudness(samples, sampleRate);
        m_rowGains[row.sound] = float(std::pow(10.0, (double(loudnessGoal + row.loudness) - loudness) / 20.0));
    }
}

Mixer::~Mixer() = default;

// Equal power from side to side: straight ahead each channel takes 1/√2.
Mixer::Channels Mixer::placed(const SoundScene &scene, Sound::Id sound) const
{
    const QVector3D towards = scene.places[soundTable()[sound].place] - scene.listener;
    const float distance = towards.length();
    const float side = distance > 0.0f
                           ? std::clamp(QVector3D::dotProduct(towards / distance, scene.listenerRight), -1.0f, 1.0f)
                           : 0.0f;
    // The angle in turns, from 0 (all left) to a quarter (all right).
    const float angle = (side + 1.0f) / 8.0f;
    const float gain = m_rowGains[sound] * distanceGain(distance);
    const synthesis::Wave &sine = synthesis::sineWave();
    return {gain * sine.at(synthesis::turnsOf(angle + 0.25f)), gain * sine.at(synthesis::turnsOf(angle))};
}

// The first scene only sets the counts: what happened before the mixer
// listened is not played.
void Mixer::startShots(const SoundScene &scene)
{
    for (const SoundRow &row : soundTable()) {
        if (row.kind != SoundRow::Shot)
            continue;
        const std::uint32_t count = scene.starts[row.sound];
        if (m_started && count != m_starts[row.sound])
            m_voices[row.sound]->start();
        m_starts[row.sound] = count;
    }
    m_started = true;
}

void Mixer::mix(const SoundScene &scene, std::int16_t *out, int frames)
{
    if (frames <= 0)
        return;
    if (scene.yard)
        startShots(scene);
    m_masterFrom = m_master;
    m_masterAim = scene.yard && !scene.paused && !scene.muted ? std::clamp(scene.volume, 0.0f, 1.0f) : 0.0f;
    if (scene.yard) {
        for (int sound = 0; sound < Sound::Count; ++sound)
            m_aims[sound] = placed(scene, Sound::Id(sound));
    }
    if (m_masterFrom == 0.0f && m_masterAim == 0.0f) {
        std::fill(out, out + 2 * frames, std::int16_t(0));
    } else {
        for (int from = 0; from < frames; from += blockFrames)
            mixBlock(scene, from, std::min(blockFrames, frames - from), frames, out);
    }
    m_gains = m_aims;
    m_master = m_masterAim;
}

// Frames from first on of a buffer of total frames.
void Mixer::mixBlock(const SoundScene &scene, int first, int frames, int total, std::int16_t *out)
{
    std::fill(m_sum.begin(), m_sum.begin() + 2 * frames, 0.0f);
    const float span = float(total);
    for (const SoundRow &row : soundTable()) {
        const int sound = row.sound;
        // In double: in float the glide's step would round to nothing some
        // way short of what the yard asks.
        double &work = m_work[std::size_t(sound)];
        const double aim = row.kind == SoundRow::Motor ? double(std::clamp(scene.work[std::size_t(sound)], 0.0f, 1.0f)) : 0.0;
        const double startWork = work;
        if (std::abs(aim - work) < settledWork) {
            // Settled: no glide to follow sample by sample.
            work = aim;
            std::fill_n(m_workRamp.begin(), frames, float(work));
        } else {
            for (int i = 0; i < frames; ++i) {
                work += m_glide * (aim - work);
                m_workRamp[std::size_t(i)] = float(work);
            }
        }
        Voice &voice = *m_voices[std::size_t(sound)];
        if (voice.isSilent(float(std::max(startWork, work))))
            continue;
        voice.render(m_workRamp.data(), m_voice.data(), frames);
        const Channels from = m_gains[std::size_t(sound)];
        const Channels to = m_aims[std::size_t(sound)];
        const float leftStep = (to.left - from.left) / span;
        const float rightStep = (to.right - from.right) / span;
        float left = from.left + leftStep * float(first);
        float right = from.right + rightStep * float(first);
        for (std::size_t i = 0; i < std::size_t(frames); ++i) {
            left += leftStep;
            right += rightStep;
            const float sample = m_voice[i];
            m_sum[2 * i] += sample * left;
            m_sum[2 * i + 1] += sample * right;
        }
    }
    m_limiter.process(m_sum.data(), frames);
    const float masterStep = (m_masterAim - m_masterFrom) / span;
    for (std::size_t i = 0; i < std::size_t(frames); ++i) {
        const float master = m_masterFrom + masterStep * float(std::size_t(first) + i + 1);
        for (std::size_t channel = 0; channel < 2; ++channel) {
            const float sample = std::clamp(m_sum[2 * i + channel] * master, -1.0f, 1.0f) * 32767.0f;
            // Rounded half away from zero, without a call into the C library.
            out[2 * (std::size_t(first) + i) + channel] = std::int16_t(sample + (sample < 0.0f ? -0.5f : 0.5f));
        }
    }
}
