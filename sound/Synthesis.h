#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

// The pieces every sound of the yard is made of: a sine read from a table,
// white noise, a second-order filter and a decaying envelope. Each is a few
// floats of state and a few multiplications a sample, and none allocates, so
// that the audio thread can run dozens of them a sample.
namespace synthesis {

constexpr double twoPi = 6.283185307179586;

// A phase in turns as a fixed-point fraction of 2^32: it wraps by itself,
// and a table is read from its top bits without a conversion.
using Turns = std::uint32_t;

// A fraction of a turn, from -1 to 1, as Turns.
inline Turns turnsOf(float fraction)
{
    return Turns(std::int64_t(fraction * 4294967296.0f));
}

// One turn of a periodic wave in a table, read with linear interpolation: a
// tone of many harmonics for the cost of one lookup.
class Wave
{
public:
    // The sum of harmonics 1, 2, 3, ... with these amplitudes.
    Wave(std::initializer_list<float> harmonics);
    float at(Turns phase) const
    {
        const std::size_t index = phase >> fractionBits;
        const float fraction = float(phase & (fractionOne - 1u)) * (1.0f / float(fractionOne));
        return m_table[index] + fraction * (m_table[index + 1] - m_table[index]);
    }

private:
    static constexpr int indexBits = 11;
    static constexpr int size = 1 << indexBits;
    static constexpr int fractionBits = 32 - indexBits;
    static constexpr Turns fractionOne = Turns(1) << fractionBits;
    std::array<float, size + 1> m_table;
};

// sin(2π phase): within 2e-6 of the true sine, at a fraction of its cost.
// Made on first use, which is a mixer's constructor.
const Wave &sineWave();

// A point that turns at a frequency.
struct Phase
{
    Turns turns = 0;
    // Advances by one sample of a frequency given in turns a sample (the
    // hertz over the sample rate); true when a turn was completed.
    bool advance(float turnsPerSample)
    {
        const Turns before = turns;
        turns += Turns(std::uint64_t(turnsPerSample * 4294967296.0f));
        return turns < before;
    }
};

// White noise from its own small generator, so that every run and every
// test hears the same.
struct Noise
{
    explicit Noise(std::uint32_t seed = 0x9e3779b9u)
        : state(seed != 0 ? seed : 1u)
    {
    }
    // From -1 to 1.
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
    // From 0 to 1.
    float unit() { return 0.5f * (next() + 1.0f); }

    std::uint32_t state;
};

// A biquad after Robert Bristow-Johnson's cookbook, in transposed direct
// form II. The coefficients are set once, where the sound is made or a
// buffer begins; a sample costs five multiplications.
struct Biquad
{
    static Biquad lowPass(double hertz, double q, double sampleRate);
    static Biquad highPass(double hertz, double q, double sampleRate);
    // Unity gain at the peak: what a resonance rings with.
    static Biquad bandPass(double hertz, double q, double sampleRate);

    float process(float in)
    {
        const float out = b0 * in + z1;
        z1 = b1 * in - a1 * out + z2;
        z2 = b2 * in - a2 * out;
        return out;
    }
    // The same filter at another frequency, keeping its state.
    void retune(const Biquad &other)
    {
        b0 = other.b0;
        b1 = other.b1;
        b2 = other.b2;
        a1 = other.a1;
        a2 = other.a2;
    }

    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float z1 = 0.0f;
    float z2 = 0.0f;
};

// exp(-rate t) a sample at a time: one multiplication.
struct Decay
{
    Decay(double perSecond, double sampleRate);
    float next()
    {
        const float now = level;
        level *= factor;
        return now;
    }
    void strike(float to = 1.0f) { level = to; }

    float factor;
    float level = 0.0f;
};

} // namespace synthesis
