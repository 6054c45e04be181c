/*
 * Computes three sounds in full, each into a vector of mono samples, and plays such a vector back
 * block by block. Each generator adds up decaying sines and filtered noise sample by sample at
 * whatever levels come out, and leaves it to shape() to fade the ends and set the peak. The costly
 * sines, exponentials and random draws are thus spent before playback, where ShotVoice only copies
 * samples. Its read position is the one thing that changes while it plays.
 */
#include "sound/Shots.h"

#include "sound/Synthesis.h"

#include <algorithm>
#include <cmath>
#include <utility>

using synthesis::Biquad;
using synthesis::Decay;
using synthesis::Noise;
using synthesis::twoPi;

namespace {

// Raised-cosine fades over the first and the last samples, and the loudest
// sample brought to 1.
void shape(std::vector<float> &samples, int sampleRate, double attackSeconds, double releaseSeconds)
{
    // At 48 kHz an attack of 0.001 s is 48 samples. The gain is 0 on the outermost sample, a half
    // midway and nearly 1 at the inner end; the test against size keeps a fade longer than the
    // table within it.
    const std::size_t attack = std::size_t(attackSeconds * sampleRate);
    const std::size_t release = std::size_t(releaseSeconds * sampleRate);
    const std::size_t size = samples.size();
    for (std::size_t i = 0; i < attack && i < size; ++i)
        samples[i] *= float(0.5 - 0.5 * std::cos(twoPi * 0.5 * double(i) / double(attack)));
    for (std::size_t i = 0; i < release && i < size; ++i)
        samples[size - 1 - i] *= float(0.5 - 0.5 * std::cos(twoPi * 0.5 * double(i) / double(release)));
    // The peak is taken after the fades, since a fade may have lowered the loudest sample.
    float peak = 0.0f;
    for (const float sample : samples)
        peak = std::max(peak, std::abs(sample));
    // An empty or all-zero table has no peak to divide by and stays as it is.
    if (peak > 0.0f) {
        for (float &sample : samples)
            sample /= peak;
    }
}

// One sine of a struck body. Its level after t seconds is loudness · exp(−decay · t), so that a
// decay of 6 leaves about 5 % after half a second.
struct Partial
{
    double hertz;
    double loudness;
    // Per second.
    double decay;
};

// Adds the partials from first up to, but not including, last. All start at phase 0, so the sum is
// 0 at t = 0.
double partials(const Partial *first, const Partial *last, double t)
{
    double sum = 0.0;
    for (const Partial *p = first; p != last; ++p)
        sum += p->loudness * std::exp(-p->decay * t) * std::sin(twoPi * p->hertz * t);
    return sum;
}

} // namespace

std::vector<float> clankSound(int sampleRate)
{
    constexpr double seconds = 1.2;
    // A free bar's partials stand at 1, 2.76, 5.40 and 8.93 times the first.
    constexpr Partial hook[] = {
        {412.0, 1.0, 6.0},
        {1137.0, 0.7, 9.0},
        {2225.0, 0.45, 14.0},
        {3679.0, 0.3, 20.0},
    };
    // The roof fades faster than the hook: after 0.2 s its lowest partial is down to 6 % of its
    // start, the hook's to 30 %.
    constexpr Partial roof[] = {
        {231.0, 0.6, 14.0},
        {617.0, 0.5, 18.0},
        {1093.0, 0.35, 24.0},
        {1733.0, 0.25, 30.0},
    };
    std::vector<float> samples(std::size_t(seconds * sampleRate));
    Noise noise(0x1234abcdu);
    Biquad strike = Biquad::bandPass(3000.0, 1.0, sampleRate);
    Decay strikeDecay(400.0, sampleRate);
    strikeDecay.strike();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / sampleRate;
        const double ring = partials(std::begin(hook), std::end(hook), t) + partials(std::begin(roof), std::end(roof), t);
        samples[i] = float(ring) + 1.5f * strike.process(noise.next() * strikeDecay.next());
    }
    shape(samples, sampleRate, 0.001, 0.06);
    return samples;
}

std::vector<float> thudSound(int sampleRate)
{
    constexpr double seconds = 0.8;
    std::vector<float> samples(std::size_t(seconds * sampleRate));
    Noise noise(0x0badf00du);
    Biquad dull = Biquad::lowPass(260.0, 0.8, sampleRate);
    // The phase is summed step by step because the pitch moves: at 0.1 s it is 52 + 43 · 0.41,
    // about 69 Hz. A sine of the current pitch times t would sweep wrongly.
    double phase = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / sampleRate;
        // The body settles from 95 to 52 Hz.
        phase += twoPi * (52.0 + 43.0 * std::exp(-9.0 * t)) / sampleRate;
        const double body = std::exp(-10.0 * t) * std::sin(phase) + 0.5 * std::exp(-16.0 * t) * std::sin(twoPi * 165.0 * t);
        const double knock = 0.35 * std::exp(-30.0 * t) * std::sin(twoPi * 340.0 * t);
        const double rumble = 2.0 * std::exp(-35.0 * t) * dull.process(noise.next());
        samples[i] = float(body + knock + rumble);
    }
    shape(samples, sampleRate, 0.004, 0.08);
    return samples;
}

std::vector<float> crushSound(int sampleRate)
{
    // As long as the plates take to close.
    constexpr double seconds = 2.7;
    // Bursts a second at the squeeze's start and at its end.
    constexpr double firstBursts = 10.0;
    constexpr double lastBursts = 32.0;
    // The stretches where the plates stick and slip, in seconds.
    constexpr std::pair<double, double> creaks[] = {{0.35, 0.8}, {1.2, 1.55}, {1.9, 2.4}};
    const double rate = sampleRate;
    std::vector<float> samples(std::size_t(seconds * sampleRate));
    Noise noise(0x6d2b79f5u);
    Biquad sheet[3] = {Biquad::bandPass(600.0, 15.0, rate), Biquad::bandPass(1300.0, 15.0, rate),
                       Biquad::bandPass(2500.0, 15.0, rate)};
    Decay burst(60.0, rate);
    // As t also starts at 0, the first sample already sets off a burst, which tunes the resonances
    // and brings its own decay.
    double nextBurst = 0.0;
    synthesis::Phase stick;
    Biquad creakLow = Biquad::bandPass(930.0, 9.0, rate);
    Biquad creakHigh = Biquad::bandPass(1870.0, 12.0, rate);
    Biquad groanTone = Biquad::lowPass(400.0, 0.7, rate);
    double groanPhase = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / rate;
        const double squeeze = t / seconds;
        if (t >= nextBurst) {
            // Each burst rings three of the sheet's resonances, drawn anew
            // between 550 and 1600 Hz.
            for (Biquad &mode : sheet)
                mode.retune(Biquad::bandPass(550.0 * std::pow(2.9, double(noise.unit())), 4.0 + 8.0 * noise.unit(), rate));
            burst = Decay(25.0 + 60.0 * noise.unit(), rate);
            burst.strike(0.4f + 0.6f * noise.unit());
            const double perSecond = firstBursts + (lastBursts - firstBursts) * squeeze;
            // The gaps are drawn from an exponential distribution, so that the bursts come
            // irregularly: 0.1 s apart on average at the start, about 0.03 s at the end. The floor
            // of 1e-6 keeps the logarithm finite and a gap below 1.4 s.
            nextBurst = t - std::log(std::max(1e-6, double(noise.unit()))) / perSecond;
        }
        const float excitation = noise.next() * burst.next();
        float crumple = 0.0f;
        for (Biquad &mode : sheet)
            crumple += mode.process(excitation);

        double creak = 0.0;
        // The stretches must not overlap: creak is overwritten, not added to, and the filters and
        // stick advance once for each stretch that holds t. Outside them the filters stand still;
        // s · s, which is 0 at both ends of a stretch and 1 in its middle, hides the cut.
        for (const auto &[from, to] : creaks) {
            if (t >= from && t < to) {
                const double s = std::sin(twoPi * 0.5 * (t - from) / (to - from));
                // The slips come 35 to 80 times a second, the rate wandering.
                const float slips = float(57.0 + 22.0 * std::sin(twoPi * 1.7 * t + from));
                const float pulse = stick.advance(slips / float(rate)) ? 1.0f : 0.0f;
                creak = s * s * (creakLow.process(pulse) + 0.6 * creakHigh.process(pulse));
            }
        }
        groanPhase += twoPi * (58.0 + 6.0 * std::sin(twoPi * 0.9 * t)) / rate;
        // The groan's weight grows from 0.15 to 0.75 over the squeeze, with an octave above it at
        // half strength.
        const double groan = (0.15 + 0.6 * squeeze) * groanTone.process(float(std::sin(groanPhase) + 0.5 * std::sin(2.0 * groanPhase)));
        samples[i] = float(2.5 * crumple + 5.0 * creak + 0.06 * groan);
    }
    shape(samples, sampleRate, 0.02, 0.25);
    // A gentle saturation takes the tips off the loudest bursts, so that the
    // crush is loud for its length rather than for a few samples.
    constexpr float drive = 2.5f;
    // This has to follow shape(), which brings the peak to 1: dividing by tanh(drive) maps 1 back
    // to 1 and leaves the ends at 0, while a sample of 0.5 rises to about 0.86.
    for (float &sample : samples)
        sample = std::tanh(drive * sample) / std::tanh(drive);
    return samples;
}

// The position starts at the end, so that the voice is silent until start() rewinds it. It reads
// the size from m_samples, which is declared first and so already filled, not from the emptied
// parameter.
ShotVoice::ShotVoice(std::vector<float> samples)
    : m_samples(std::move(samples))
    , m_position(m_samples.size())
{
}

// The work is ignored. With 100 samples left and 256 frames asked, it copies 100 and writes 156
// zeros, as the caller's buffer still holds older samples. The position then stands at the table's
// size, which isSilent() reports as silence.
void ShotVoice::render(const float *, float *out, int frames)
{
    const std::size_t left = m_samples.size() - std::min(m_position, m_samples.size());
    const std::size_t played = std::min(left, std::size_t(frames));
    std::copy_n(m_samples.data() + m_position, played, out);
    std::fill(out + played, out + frames, 0.0f);
    m_position += played;
}
