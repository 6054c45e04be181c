#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What a listener would measure of the yard's sound: loudness and true peak
// to EBU R128 (with libebur128, the reference implementation), and the
// spectrum and pitch of a channel. The tests measure the mixer's output with
// them, and the program test the disk driver's file through the
// SoundMeasure tool.
namespace soundmeasure {

// Interleaved stereo, left first, as the mixer and SDL's disk driver write
// it.
using Stereo = std::vector<std::int16_t>;

struct Loudness
{
    // LUFS over all of it, gated as EBU R128 gates.
    double integrated = 0.0;
    // dBTP, the larger of the two channels'.
    double truePeak = 0.0;
    // LUFS over each 400 ms window, one every 100 ms from the first frame.
    std::vector<double> momentary;
};

Loudness loudness(const Stereo &samples, int sampleRate);

// One channel (0 left, 1 right) as floats, full scale 1.
std::vector<float> channel(const Stereo &samples, int which);
// Both channels summed to one.
std::vector<float> mono(const Stereo &samples);
double rms(const std::vector<float> &samples);

// The power in each band of a signal's spectrum, averaged over Hann windows
// of 8192 samples (5.9 Hz apart at 48 kHz) that overlap by half.
class Spectrum
{
public:
    Spectrum(const std::vector<float> &samples, int sampleRate);
    // The share of the power from hertz up.
    double shareAbove(double hertz) const;
    // The power between two frequencies.
    double power(double fromHertz, double toHertz) const;

private:
    std::vector<double> m_power;
    double m_binHertz;
};

// The octave bands of ISO 266, by their middles: 31.5 Hz to 16 kHz.
extern const double octaveMiddles[10];
// The middle of the octave band that holds most of the power.
double loudestOctave(const Spectrum &spectrum);

// The lowest frequency at which the signal repeats, from the highest peak
// of its autocorrelation between the lags of highestHertz and lowestHertz.
double fundamental(const std::vector<float> &samples, int sampleRate, double lowestHertz, double highestHertz);

// The largest change between neighbouring samples of either channel, in
// steps of the 16-bit scale, from frame first to frame last.
int largestStep(const Stereo &samples, std::size_t first, std::size_t last);

} // namespace soundmeasure
