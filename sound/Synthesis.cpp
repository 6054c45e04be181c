#include "sound/Synthesis.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace synthesis {

namespace {

constexpr int sineSize = 4096;

// Made on first use, which the mixer's constructor is, on the thread that
// makes it: the audio thread only reads it.
const std::array<float, sineSize + 1> &sineTable()
{
    static const std::array<float, sineSize + 1> table = [] {
        std::array<float, sineSize + 1> values{};
        for (int i = 0; i <= sineSize; ++i)
            values[std::size_t(i)] = float(std::sin(twoPi * i / sineSize));
        return values;
    }();
    return table;
}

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

float sine(float phase)
{
    const std::array<float, sineSize + 1> &table = sineTable();
    const float at = (phase - std::floor(phase)) * float(sineSize);
    const int index = std::min(int(at), sineSize - 1);
    const float fraction = at - float(index);
    return table[std::size_t(index)] + fraction * (table[std::size_t(index) + 1] - table[std::size_t(index)]);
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

Decay::Decay(double perSecond, double sampleRate)
    : factor(float(std::exp(-perSecond / sampleRate)))
{
}

} // namespace synthesis
