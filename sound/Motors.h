#pragma once

#include "sound/Synthesis.h"
#include "sound/Voice.h"

#include <cstddef>
#include <vector>

// The yard's motors, synthesised a sample at a time: each rises in pitch and
// loudness with its work, and carries most of its energy well above 150 Hz,
// where small speakers still play it. Their tones are read from tables of
// one turn (synthesis::Wave), so that a sample costs a few lookups.

// The crane's diesel: a firing pulse three times a turn of the crank, each
// a knock that rings the engine's block and its exhaust, over the hiss of
// the burning fuel. It idles low and quiet and rises with the crane's speed
// and load.
class EngineVoice : public Voice
{
public:
    explicit EngineVoice(int sampleRate);
    bool isSilent(float) const override { return false; }
    void render(const float *work, float *out, int frames) override;

    // The firing rate at rest and at full work: 600 and 1500 turns of the
    // crank a minute.
    static constexpr float idleHertz = 30.0f;
    static constexpr float fullHertz = 75.0f;

private:
    float m_perSample;
    synthesis::Phase m_crank;
    synthesis::Noise m_noise;
    synthesis::Biquad m_thump;
    synthesis::Biquad m_block;
    synthesis::Biquad m_exhaust;
    synthesis::Biquad m_combustion;
    synthesis::Decay m_burn;
    // The pressure of a firing: a smooth pulse of 1 ms, whose spectrum
    // reaches the resonances but no higher, so that the engine knocks
    // without clicking.
    static constexpr double pulseSeconds = 0.001;
    std::vector<float> m_pulse;
    std::size_t m_pulseAt;
    float m_strength = 1.0f;
};

// The slewing motor: an electric whine and the gears' mesh above it, which
// the pinion's turn sweeps to and fro (frequency modulation).
class SlewingVoice : public Voice
{
public:
    explicit SlewingVoice(int sampleRate);
    void render(const float *work, float *out, int frames) override;

private:
    float m_perSample;
    const synthesis::Wave &m_sine;
    synthesis::Wave m_whine;
    synthesis::Phase m_motor;
    synthesis::Phase m_mesh;
    synthesis::Phase m_pinion;
    synthesis::Noise m_noise;
    synthesis::Biquad m_brush;
};

// The crane's hydraulics: the pump's whine, its pitch following the flow,
// each piston's ripple on it, and the oil's hiss through the valves.
class HydraulicsVoice : public Voice
{
public:
    explicit HydraulicsVoice(int sampleRate);
    void render(const float *work, float *out, int frames) override;

private:
    float m_perSample;
    const synthesis::Wave &m_sine;
    synthesis::Wave m_whine;
    synthesis::Phase m_pump;
    synthesis::Phase m_shaft;
    synthesis::Noise m_noise;
    synthesis::Biquad m_hiss;
    synthesis::Biquad m_hissTop;
};

// The compactor's press: a large pump's drone, its rams groaning under the
// strain, and the relief valve's hiss coming and going.
class PlatesVoice : public Voice
{
public:
    explicit PlatesVoice(int sampleRate);
    void render(const float *work, float *out, int frames) override;

private:
    float m_perSample;
    const synthesis::Wave &m_sine;
    synthesis::Wave m_drone;
    synthesis::Phase m_pump;
    synthesis::Phase m_groan;
    synthesis::Phase m_sway;
    synthesis::Phase m_valve;
    synthesis::Noise m_noise;
    synthesis::Biquad m_relief;
    synthesis::Biquad m_droneTone;
};
