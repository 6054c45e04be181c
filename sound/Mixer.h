#pragma once

#include "sound/Limiter.h"
#include "sound/SoundScene.h"
#include "sound/Voice.h"

#include <array>
#include <cstdint>
#include <memory>

// The yard's sound, made from nothing but arithmetic: one voice for each row
// of the sound table, heard from where its place stands, fainter with the
// distance from the listener and panned to the side it is on; their sum
// through the master limiter, then the volume.
//
// mix() writes interleaved stereo 16-bit samples for one buffer; it knows
// nothing of where they go, so the tests call it just as the audio thread
// does. It never allocates or waits: every voice, table and buffer is made
// with the mixer.
//
// Each row's gain is set when the mixer is made, from the loudness its voice
// measures (K-weighted, as EBU R128 does), so that the sound plays at its
// row's loudness from the reference distance.
class Mixer
{
public:
    explicit Mixer(int sampleRate);
    ~Mixer();
    Mixer(const Mixer &) = delete;
    Mixer &operator=(const Mixer &) = delete;

    int sampleRate() const { return m_sampleRate; }

    // Fills frames stereo frames (2 × frames samples, left first) with the
    // yard as scene has it. The motors follow their work over a few
    // hundredths of a second; each sound's loudness and pan, and the volume,
    // the mute and the pause, change linearly across one buffer, so that
    // nothing clicks; from the second buffer on a muted or paused yard is
    // exactly silent, and its sounds stand still until it sounds again.
    void mix(const SoundScene &scene, std::int16_t *out, int frames);

    // The distance law of OpenAL's clamped inverse distance with a rolloff
    // of 1: full level within the reference distance, then the reference
    // over the distance, and no fainter than at the largest distance. The
    // overview camera starts 30 from the yard's middle, the crane and the
    // compactor within a step of that, so it hears the yard at its rows'
    // levels.
    static constexpr float referenceDistance = 30.0f;
    static constexpr float largestDistance = 100.0f;
    static float distanceGain(float distance);

    // The limiter's ceiling, 2 dB below full scale: the sum's samples never
    // pass it, and between samples, where the wave's true peak lies, it
    // rises above them by less than the 1 dB kept free.
    static constexpr float ceiling = 0.794f;

    // The gain that brings a row's voice to its loudness, in full scale.
    float rowGain(Sound::Id sound) const { return m_rowGains[sound]; }
    // The limiter's least gain since the last reset.
    float limiterLeastGain() const { return m_limiter.leastGain(); }
    void resetLimiter() { m_limiter.resetLeastGain(); }

private:
    struct Channels
    {
        float left = 0.0f;
        float right = 0.0f;
    };
    Channels placed(const SoundScene &scene, Sound::Id sound) const;
    void startShots(const SoundScene &scene);
    void mixBlock(const SoundScene &scene, int from, int frames, int total, std::int16_t *out);

    // The mixer works on blocks of at most this many frames, whatever the
    // buffer's size.
    static constexpr int blockFrames = 256;

    int m_sampleRate;
    // How far a motor's work moves towards the yard's per sample.
    double m_glide;
    std::array<std::unique_ptr<Voice>, Sound::Count> m_voices;
    std::array<float, Sound::Count> m_rowGains{};
    // Where each voice's loudness and pan stood at the end of the last
    // buffer, and where they go in this one.
    std::array<Channels, Sound::Count> m_gains{};
    std::array<Channels, Sound::Count> m_aims{};
    std::array<double, Sound::Count> m_work{};
    std::array<std::uint32_t, Sound::Count> m_starts{};
    bool m_started = false;
    float m_master = 0.0f;
    float m_masterFrom = 0.0f;
    float m_masterAim = 0.0f;
    Limiter m_limiter;
    std::array<float, blockFrames> m_workRamp{};
    std::array<float, blockFrames> m_voice{};
    std::array<float, 2 * blockFrames> m_sum{};
};
