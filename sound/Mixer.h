#pragma once

#include "sound/SoundScene.h"

#include <array>
#include <cstdint>
#include <vector>

// The yard's sound, made here from nothing but arithmetic: the crane's engine,
// its slewing motor and hydraulics, the compactor's plates, and the short
// sounds of a pick-up (a clank), a set-down (a thud) and the crush. Each is
// heard from where its machine stands: fainter with the distance from the
// listener, and panned to the side it is on.
//
// mix() writes interleaved stereo 16-bit samples for one buffer; it knows
// nothing of where they go, so the tests call it just as the audio thread
// does. It never allocates: the short sounds are synthesised into tables when
// the mixer is made.
//
// Every source has a share of full scale that it never exceeds, and the shares
// add up to less than one, so that everything playing at once, right at the
// listener's ear, still never clips.
class Mixer
{
public:
    enum Source {
        Engine,
        Slewing,
        Hydraulics,
        Plates,
        Crush,
        Clank,
        Thud,
    };
    static constexpr int sourceCount = Thud + 1;

    explicit Mixer(int sampleRate);

    int sampleRate() const { return m_sampleRate; }

    // Fills frames stereo frames (2 × frames samples, left first) with the
    // yard as scene has it. The levels of the motors follow the scene over a
    // few hundredths of a second, and the loudness, the pan and the mute
    // change smoothly across one buffer, so that nothing clicks; from the
    // second buffer on a muted or paused yard is exactly silent.
    void mix(const SoundScene &scene, std::int16_t *out, int frames);

    // Within this distance a source is heard at its full level; beyond it, its
    // level falls as the distance grows (half as loud at twice as far).
    static constexpr float fullLevelDistance = 6.0f;
    // The largest share of full scale a source takes.
    static float peakShare(Source source);

private:
    struct Channels
    {
        float left = 0.0f;
        float right = 0.0f;
    };
    // A sound synthesised once and played from its start when its count
    // goes up.
    struct Shot
    {
        std::vector<float> samples;
        std::size_t position = 0;
        std::uint32_t count = 0;
        bool playing() const { return position < samples.size(); }
    };

    Channels placed(const SoundScene &scene, const QVector3D &at, Source source) const;
    void startShots(const SoundScene &scene);
    float noise();

    int m_sampleRate;
    // How far a motor's level moves towards its aim per sample.
    float m_glide;
    std::array<Channels, sourceCount> m_gains{};
    float m_driving = 0.0f;
    float m_slewing = 0.0f;
    float m_hydraulics = 0.0f;
    float m_plates = 0.0f;
    // A tone as a point turning on the unit circle, cos and sin of its
    // phase: a step is one rotation, four products, where a sine a sample
    // would cost the audio thread several times as much. Its pitch is set
    // once a buffer; the point is brought back onto the circle then, so
    // that rounding never piles up.
    struct Tone
    {
        double cos = 1.0;
        double sin = 0.0;
        double stepCos = 1.0;
        double stepSin = 0.0;
        void tune(double hertz, int sampleRate);
        void step()
        {
            const double turned = cos * stepCos - sin * stepSin;
            sin = sin * stepCos + cos * stepSin;
            cos = turned;
        }
    };
    Tone m_engineTone;
    Tone m_slewTone;
    Tone m_pumpTone;
    Tone m_humTone;
    Tone m_creakTone;
    float m_hiss = 0.0f;
    float m_creak = 0.0f;
    std::uint32_t m_noise = 0x2545f491u;
    Shot m_crush;
    Shot m_clank;
    Shot m_thud;
    bool m_started = false;
};
