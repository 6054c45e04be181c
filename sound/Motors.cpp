#include "sound/Motors.h"

#include <cmath>

using synthesis::Biquad;
using synthesis::sineWave;
using synthesis::turnsOf;
using synthesis::Wave;

EngineVoice::EngineVoice(int sampleRate)
    : m_perSample(1.0f / float(sampleRate))
    , m_noise(0x51a3c2e1u)
    , m_thump(Biquad::lowPass(110.0, 1.2, sampleRate))
    , m_block(Biquad::bandPass(260.0, 2.5, sampleRate))
    , m_exhaust(Biquad::bandPass(540.0, 3.0, sampleRate))
    , m_combustion(Biquad::bandPass(1300.0, 1.5, sampleRate))
    , m_burn(90.0, sampleRate)
    , m_pulse(std::size_t(pulseSeconds * sampleRate) + 1)
    , m_pulseAt(m_pulse.size())
{
    // A raised cosine, with the area of a single sample of 1 over 48 kHz,
    // so that the resonances ring as loud as from a click.
    const double width = double(m_pulse.size());
    for (std::size_t k = 0; k < m_pulse.size(); ++k)
        m_pulse[k] = float((1.0 - std::cos(synthesis::twoPi * (double(k) + 0.5) / width)) / width * 48000.0 / sampleRate);
}

void EngineVoice::render(const float *work, float *out, int frames)
{
    for (int i = 0; i < frames; ++i) {
        const float w = work[i];
        // Each firing knocks a little harder or softer than the last, as a
        // real engine's cylinders do.
        if (m_crank.advance((idleHertz + (fullHertz - idleHertz) * w) * m_perSample)) {
            m_strength = 0.8f + 0.4f * m_noise.unit();
            m_burn.strike(m_strength);
            m_pulseAt = 0;
        }
        float knock = 0.0f;
        if (m_pulseAt < m_pulse.size())
            knock = m_strength * m_pulse[m_pulseAt++];
        const float burning = m_burn.next() * m_noise.next();
        const float thump = m_thump.process(knock);
        const float block = m_block.process(knock);
        const float exhaust = m_exhaust.process(knock);
        const float combustion = m_combustion.process(burning);
        // Under load the exhaust and the combustion come up over the block.
        const float load = 0.6f + 0.4f * w;
        const float level = 0.4f + 0.6f * w;
        out[i] = level * (0.6f * thump + 3.0f * block + load * (1.2f * exhaust + 0.04f * combustion));
    }
}

namespace {

// The slewing motor's whine at rest and at full work, the mesh of the
// gears 4.5 times above it, swept by the pinion's turn, 1/16 of the motor's.
constexpr float slewHertz = 330.0f;
constexpr float slewHertzRise = 110.0f;
constexpr float meshRatio = 4.5f;
constexpr float pinionRatio = 1.0f / 16.0f;
// How far the pinion's turn sweeps the mesh, in turns of its phase.
constexpr float meshSweep = 0.3f;

} // namespace

SlewingVoice::SlewingVoice(int sampleRate)
    : m_perSample(1.0f / float(sampleRate))
    , m_sine(sineWave())
    , m_whine({0.35f, 0.15f})
    , m_noise(0x2f6b1d93u)
    , m_brush(Biquad::bandPass(3200.0, 1.5, sampleRate))
{
}

void SlewingVoice::render(const float *work, float *out, int frames)
{
    for (int i = 0; i < frames; ++i) {
        const float w = work[i];
        const float step = (slewHertz + slewHertzRise * w) * m_perSample;
        m_motor.advance(step);
        m_mesh.advance(meshRatio * step);
        m_pinion.advance(pinionRatio * step);
        const float pinion = m_sine.at(m_pinion.turns);
        const float whine = m_whine.at(m_motor.turns);
        const float mesh = 0.7f * m_sine.at(m_mesh.turns + turnsOf(meshSweep * pinion)) * (0.75f + 0.25f * pinion);
        const float brush = 0.3f * m_brush.process(m_noise.next());
        out[i] = w * (whine + mesh + brush);
    }
}

namespace {

// The pump's whine at rest and at full flow; nine pistons ripple on it once
// a turn of its shaft, a ninth of its pitch.
constexpr float pumpHertz = 210.0f;
constexpr float pumpHertzRise = 170.0f;
constexpr float pistonRatio = 1.0f / 9.0f;

} // namespace

HydraulicsVoice::HydraulicsVoice(int sampleRate)
    : m_perSample(1.0f / float(sampleRate))
    , m_sine(sineWave())
    , m_whine({1.0f, 0.55f, 0.35f, 0.2f})
    , m_noise(0x7c1e5a2bu)
    , m_hiss(Biquad::bandPass(2400.0, 0.9, sampleRate))
    , m_hissTop(Biquad::highPass(900.0, 0.7, sampleRate))
{
}

void HydraulicsVoice::render(const float *work, float *out, int frames)
{
    for (int i = 0; i < frames; ++i) {
        const float w = work[i];
        const float step = (pumpHertz + pumpHertzRise * w) * m_perSample;
        m_pump.advance(step);
        m_shaft.advance(pistonRatio * step);
        const float ripple = 0.8f + 0.2f * m_sine.at(m_shaft.turns);
        const float whine = m_whine.at(m_pump.turns);
        const float hiss = m_hiss.process(m_hissTop.process(m_noise.next()));
        out[i] = w * (0.3f * ripple * whine + (0.5f + 0.7f * w) * hiss);
    }
}

namespace {

// The press's pump drone and the groan of its rams, which sways slowly; the
// relief valve opens three times a second or so.
constexpr float platePumpHertz = 118.0f;
constexpr float groanHertz = 76.0f;
constexpr float swayHertz = 0.6f;
constexpr float valveHertz = 3.1f;

} // namespace

PlatesVoice::PlatesVoice(int sampleRate)
    : m_perSample(1.0f / float(sampleRate))
    , m_sine(sineWave())
    , m_drone({1.0f, 0.8f, 0.6f, 0.45f, 0.3f})
    , m_noise(0x3d4c5b6au)
    , m_relief(Biquad::bandPass(1500.0, 2.0, sampleRate))
    , m_droneTone(Biquad::lowPass(1400.0, 0.7, sampleRate))
{
}

void PlatesVoice::render(const float *work, float *out, int frames)
{
    for (int i = 0; i < frames; ++i) {
        const float w = work[i];
        m_pump.advance(platePumpHertz * m_perSample);
        m_groan.advance(groanHertz * m_perSample);
        m_sway.advance(swayHertz * m_perSample);
        m_valve.advance(valveHertz * m_perSample);
        const float drone = m_droneTone.process(m_drone.at(m_pump.turns));
        const float sway = m_sine.at(m_sway.turns);
        const float groan = m_sine.at(m_groan.turns + turnsOf(0.8f * sway)) * (0.6f + 0.4f * sway);
        const float valve = 0.5f + 0.5f * m_sine.at(m_valve.turns);
        const float relief = m_relief.process(m_noise.next()) * valve * valve;
        out[i] = w * (0.35f * drone + 0.35f * groan + 1.2f * relief);
    }
}
