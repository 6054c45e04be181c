#pragma once

#include <vector>

// Loudness as EBU R128 measures it (after ITU-R BS.1770): the signal through
// the K-weighting, a high shelf for the head and a high pass for the ear,
// and its mean square in LUFS. The mixer measures each of its sounds with it
// when it is made, to bring each to its row's loudness.
class KWeighting
{
public:
    explicit KWeighting(double sampleRate);
    double process(double sample);

private:
    struct Stage
    {
        double b0, b1, b2, a1, a2;
        double z1 = 0.0;
        double z2 = 0.0;
        double process(double in)
        {
            const double out = b0 * in + z1;
            z1 = b1 * in - a1 * out + z2;
            z2 = b2 * in - a2 * out;
            return out;
        }
    };
    Stage m_shelf;
    Stage m_highPass;
};

// LUFS of a K-weighted mean square, summed over the channels.
double loudnessOf(double meanSquare);

// A mono sound's loudness, panned to the middle with equal power: the mean
// square of all of it, or (momentary) the largest over 400 ms windows that
// start every 100 ms from its first sample.
double integratedLoudness(const std::vector<float> &samples, double sampleRate);
double largestMomentaryLoudness(const std::vector<float> &samples, double sampleRate);
