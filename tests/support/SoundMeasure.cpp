/*
 * Measures 16-bit interleaved stereo samples. Loudness and step size are taken from the stereo
 * data directly; the other measures work on one float signal, made by picking a channel or summing
 * both. A spectrum is built once from such a signal and then answers band queries, which the
 * octave search uses. The functions share no changing state, so they can be called in any order.
 */
#include "support/SoundMeasure.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace soundmeasure {

namespace {

constexpr double pi = 3.141592653589793;

struct StateDeleter
{
    void operator()(ebur128_state *state) const { ebur128_destroy(&state); }
};

// Transforms in place and without scaling; the length must be a power of two. Values are first put
// in bit-reversed order, then ever longer blocks are merged from their halves.
void fft(std::vector<std::complex<double>> &values)
{
    const std::size_t n = values.size();
    // j counts in step with i but carries from the top bit down: for n = 8, i = 1, 2, 3 gives j =
    // 4, 2, 6. Swapping only when i < j keeps a pair from being swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(values[i], values[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> turn = std::polar(1.0, -2.0 * pi / double(length));
        for (std::size_t start = 0; start < n; start += length) {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> even = values[start + k];
                const std::complex<double> odd = w * values[start + k + length / 2];
                values[start + k] = even + odd;
                values[start + k + length / 2] = even - odd;
                w *= turn;
            }
        }
    }
}

} // namespace

Loudness loudness(const Stereo &samples, int sampleRate)
{
    std::unique_ptr<ebur128_state, StateDeleter> state(
        ebur128_init(2, unsigned(sampleRate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    if (!state)
        throw std::runtime_error("libebur128 could not start");
    Loudness result;
    const std::size_t frames = samples.size() / 2;
    // Feeding a tenth of a second at a time (4800 frames at 48 kHz) sets the spacing of the
    // momentary readings.
    const std::size_t hop = std::size_t(sampleRate) / 10;
    for (std::size_t from = 0; from < frames; from += hop) {
        const std::size_t count = std::min(hop, frames - from);
        ebur128_add_frames_short(state.get(), samples.data() + 2 * from, count);
        double momentary = 0.0;
        // No reading is kept until 400 ms are in, the fourth block at 48 kHz (19200 frames), so a
        // shorter sound leaves the list empty.
        if (from + count >= std::size_t(sampleRate) * 4 / 10 && ebur128_loudness_momentary(state.get(), &momentary) == EBUR128_SUCCESS)
            result.momentary.push_back(momentary);
    }
    ebur128_loudness_global(state.get(), &result.integrated);
    double peak = 0.0;
    for (unsigned channel = 0; channel < 2; ++channel) {
        double channelPeak = 0.0;
        ebur128_true_peak(state.get(), channel, &channelPeak);
        peak = std::max(peak, channelPeak);
    }
    // The floor keeps silence from reaching log10(0); it reads as -200.
    result.truePeak = 20.0 * std::log10(std::max(peak, 1e-10));
    return result;
}

std::vector<float> channel(const Stereo &samples, int which)
{
    std::vector<float> out(samples.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = float(samples[2 * i + std::size_t(which)]) / 32768.0f;
    return out;
}

// The sum is not halved, so values can reach 2 in size: 16384 in both channels gives 1.0.
std::vector<float> mono(const Stereo &samples)
{
    std::vector<float> out(samples.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = (float(samples[2 * i]) + float(samples[2 * i + 1])) / 32768.0f;
    return out;
}

double rms(const std::vector<float> &samples)
{
    double sum = 0.0;
    for (const float sample : samples)
        sum += double(sample) * sample;
    return std::sqrt(sum / double(std::max<std::size_t>(samples.size(), 1)));
}

// A real signal of 8192 samples needs only bins 0 to 4096, hence 4097. Powers add up over the
// windows, so they grow with the signal's length while shares between bands stay comparable. Only
// full windows count: 20000 samples give starts at 0, 4096 and 8192, and fewer than 8192 leave
// every bin at zero.
Spectrum::Spectrum(const std::vector<float> &samples, int sampleRate)
    : m_power(4097, 0.0)
    , m_binHertz(double(sampleRate) / 8192.0)
{
    constexpr std::size_t size = 8192;
    std::vector<std::complex<double>> values(size);
    for (std::size_t start = 0; start + size <= samples.size(); start += size / 2) {
        for (std::size_t i = 0; i < size; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * pi * double(i) / double(size));
            values[i] = hann * double(samples[start + i]);
        }
        fft(values);
        for (std::size_t k = 0; k < m_power.size(); ++k)
            m_power[k] += std::norm(values[k]);
    }
}

double Spectrum::power(double fromHertz, double toHertz) const
{
    double sum = 0.0;
    for (std::size_t k = 0; k < m_power.size(); ++k) {
        const double hertz = double(k) * m_binHertz;
        // The upper edge is excluded so that adjoining bands never count a bin twice.
        if (hertz >= fromHertz && hertz < toHertz)
            sum += m_power[k];
    }
    return sum;
}

double Spectrum::shareAbove(double hertz) const
{
    const double all = power(0.0, 1e9);
    return all > 0.0 ? power(hertz, 1e9) / all : 0.0;
}

const double octaveMiddles[10] = {31.5, 63.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0};

double loudestOctave(const Spectrum &spectrum)
{
    double loudest = 0.0;
    double middle = 0.0;
    for (const double m : octaveMiddles) {
        // Each band runs from middle / √2 to middle × √2, about 707 to 1414 Hz for 1000. With no
        // power in any band the result stays 0.
        const double power = spectrum.power(m / std::sqrt(2.0), m * std::sqrt(2.0));
        if (power > loudest) {
            loudest = power;
            middle = m;
        }
    }
    return middle;
}

double fundamental(const std::vector<float> &samples, int sampleRate, double lowestHertz, double highestHertz)
{
    // The highest frequency gives the shortest lag: at 48 kHz, 50 to 500 Hz means lags 960 down to
    // 96, and 1920 samples or fewer return 0.
    const std::size_t shortest = std::size_t(sampleRate / highestHertz);
    const std::size_t longest = std::size_t(sampleRate / lowestHertz);
    if (samples.size() <= 2 * longest)
        return 0.0;
    // Every lag sums the same number of products, so long lags are not put at a disadvantage, and
    // i + lag stays inside the samples.
    const std::size_t length = samples.size() - longest;
    std::vector<double> correlation(longest + 1, 0.0);
    for (std::size_t lag = shortest; lag <= longest; ++lag) {
        double sum = 0.0;
        for (std::size_t i = 0; i < length; ++i)
            sum += double(samples[i]) * samples[i + lag];
        correlation[lag] = sum;
    }
    // The highest peak; a peak at a multiple of the period that is as high
    // within 10 % counts for the shorter lag, so the period is not taken
    // for two.
    std::size_t best = shortest;
    for (std::size_t lag = shortest; lag <= longest; ++lag) {
        if (correlation[lag] > correlation[best])
            best = lag;
    }
    for (std::size_t lag = shortest + 1; lag < best; ++lag) {
        if (correlation[lag] >= 0.9 * correlation[best] && correlation[lag] >= correlation[lag - 1]
            && correlation[lag] >= correlation[lag + 1]) {
            best = lag;
            break;
        }
    }
    // A parabola through the peak and its neighbours puts it between samples.
    double offset = 0.0;
    // At either end of the range one neighbour was not computed, so the whole lag stands.
    // Otherwise values 8, 10, 9 around lag 100 give an offset of 1/6, and 48 kHz yields about
    // 479.2 Hz instead of 480.
    if (best > shortest && best < longest) {
        const double before = correlation[best - 1];
        const double at = correlation[best];
        const double after = correlation[best + 1];
        const double curve = before - 2.0 * at + after;
        if (curve < 0.0)
            offset = 0.5 * (before - after) / curve;
    }
    return double(sampleRate) / (double(best) + offset);
}

// Frame last is excluded, and the step into first from the frame before it counts; frame 0 has
// none, so the loop starts at 1 or later. The difference is taken in int because it can reach
// 65535.
int largestStep(const Stereo &samples, std::size_t first, std::size_t last)
{
    int largest = 0;
    for (std::size_t frame = std::max<std::size_t>(first, 1); frame < last && 2 * frame + 1 < samples.size(); ++frame) {
        for (std::size_t c = 0; c < 2; ++c)
            largest = std::max(largest, std::abs(int(samples[2 * frame + c]) - int(samples[2 * (frame - 1) + c])));
    }
    return largest;
}

} // namespace soundmeasure
