/*
 * Fills the wave table and works out the filter and decay coefficients in double precision,
 * rounding to float only when they are stored. Each filter factory gets the cosine and alpha of
 * its frequency from terms() and hands its raw coefficients to normalised().
 */
#include "sound/Synthesis.h"

#include <cmath>

namespace synthesis {

namespace {

struct Terms
{
    double cos;
    double alpha;
};

Terms terms(double hertz, double q, double sampleRate)
{
    const double w = twoPi * hertz / sampleRate;
    return {std::cos(w), std::sin(w) / (2.0 * q)};
}

// Dividing by a0 here spares process() that division on each sample. The state z1 and z2 starts at
// zero.
Biquad normalised(double b0, double b1, double b2, double a0, double a1, double a2)
{
    Biquad filter;
    filter.b0 = float(b0 / a0);
    filter.b1 = float(b1 / a0);
    filter.b2 = float(b2 / a0);
    filter.a1 = float(a1 / a0);
    filter.a2 = float(a2 / a0);
    return filter;
}

} // namespace

Wave::Wave(std::initializer_list<float> harmonics)
    : m_table{}
{
    // Goes up to size itself, since at() also reads index + 1: index 2047 needs entry 2048.
    for (int i = 0; i <= size; ++i) {
        int k = 1;
        double sum = 0.0;
        for (const float amplitude : harmonics)
            sum += double(amplitude) * std::sin(twoPi * k++ * i / size);
        m_table[std::size_t(i)] = float(sum);
    }
}

const Wave &sineWave()
{
    static const Wave wave({1.0f});
    return wave;
}

Biquad Biquad::lowPass(double hertz, double q, double sampleRate)
{
    const Terms t = terms(hertz, q, sampleRate);
    return normalised((1.0 - t.cos) / 2.0, 1.0 - t.cos, (1.0 - t.cos) / 2.0, 1.0 + t.alpha, -2.0 * t.cos, 1.0 - t.alpha);
}

Biquad Biquad::highPass(double hertz, double q, double sampleRate)
{
    const Terms t = terms(hertz, q, sampleRate);
    return normalised((1.0 + t.cos) / 2.0, -(1.0 + t.cos), (1.0 + t.cos) / 2.0, 1.0 + t.alpha, -2.0 * t.cos, 1.0 - t.alpha);
}

Biquad Biquad::bandPass(double hertz, double q, double sampleRate)
{
    const Terms t = terms(hertz, q, sampleRate);
    return normalised(t.alpha, 0.0, -t.alpha, 1.0 + t.alpha, -2.0 * t.cos, 1.0 - t.alpha);
}

// After sampleRate calls of next() the level has shrunk by exp(-perSecond).
Decay::Decay(double perSecond, double sampleRate)
    : factor(float(std::exp(-perSecond / sampleRate)))
{
}

} // namespace synthesis
