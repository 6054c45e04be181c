/*
 * Measures how loud a recording is, on a decibel scale, after weighting its samples by frequency.
 * Both measures filter the samples in order through the shelf and then the high-pass, square them,
 * and turn a mean of the squares into decibels at the very end. They differ in the stretch they
 * average: the whole recording, or its loudest window.
 */
#include "sound/Loudness.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.141592653589793;

} // namespace

// The two stages' analog prototypes, as BS.1770 gives them at 48 kHz, brought
// to any rate through the bilinear transform.
KWeighting::KWeighting(double sampleRate)
{
    {
        constexpr double hertz = 1681.974450955533;
        constexpr double gainDb = 3.999843853973347;
        constexpr double q = 0.7071752369554196;
        // The tangent offsets the bilinear transform's warping, so the corner stays at hertz at
        // any rate; it grows without bound as hertz nears half the sample rate.
        const double k = std::tan(pi * hertz / sampleRate);
        const double vh = std::pow(10.0, gainDb / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        m_shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                   2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }
    {
        constexpr double hertz = 38.13547087602444;
        constexpr double q = 0.5003270373238773;
        const double k = std::tan(pi * hertz / sampleRate);
        const double a0 = 1.0 + k / q + k * k;
        // The first three coefficients sum to 0, so a constant offset in the samples fades to
        // nothing.
        m_highPass = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }
}

double KWeighting::process(double sample)
{
    return m_highPass.process(m_shelf.process(sample));
}

double loudnessOf(double meanSquare)
{
    // The floor keeps the logarithm finite: pure silence gives -200.691.
    return -0.691 + 10.0 * std::log10(std::max(meanSquare, 1e-20));
}

namespace {

std::vector<double> weightedSquares(const std::vector<float> &samples, double sampleRate)
{
    // A new filter for each call starts from rest, so no earlier recording colours this one.
    KWeighting weighting(sampleRate);
    std::vector<double> squares(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double weighted = weighting.process(samples[i]);
        squares[i] = weighted * weighted;
    }
    return squares;
}

} // namespace

double integratedLoudness(const std::vector<float> &samples, double sampleRate)
{
    const std::vector<double> squares = weightedSquares(samples, sampleRate);
    double sum = 0.0;
    for (const double square : squares)
        sum += square;
    // Silence counts towards the length: as much of it again as there is sound lowers the result
    // by about 3 dB. An empty recording divides 0 by 1 and gives the floor.
    return loudnessOf(sum / double(std::max<std::size_t>(squares.size(), 1)));
}

double largestMomentaryLoudness(const std::vector<float> &samples, double sampleRate)
{
    const std::vector<double> squares = weightedSquares(samples, sampleRate);
    // At 48000 Hz a window is 19200 samples and starts 4800 after the one before, so neighbours
    // share three quarters.
    const std::size_t window = std::size_t(0.4 * sampleRate);
    const std::size_t hop = std::size_t(0.1 * sampleRate);
    double largest = 0.0;
    for (std::size_t from = 0; from < squares.size(); from += hop) {
        double sum = 0.0;
        for (std::size_t i = from; i < from + window && i < squares.size(); ++i)
            sum += squares[i];
        // A window cut short by the end is still divided by its full length, as if silence
        // followed, so a brief tail cannot pass for a loud one.
        largest = std::max(largest, sum / double(window));
    }
    return loudnessOf(largest);
}
