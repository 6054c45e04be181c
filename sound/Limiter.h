#pragma once

#include <cstddef>
#include <vector>

// The master limiter: it looks ahead, so that the sum of the yard's sounds
// never passes the ceiling however many of them meet, and it acts only on
// what would: a sound alone at its row's loudness stays below the ceiling
// and passes untouched, so nothing pumps.
//
// The output is the input delayed by the look-ahead, times a gain. The gain
// each sample needs (the ceiling over its peak, or 1) is taken as the least
// over the look-ahead, then averaged over the look-ahead: a ramp down that
// is complete exactly when the loud sample comes out, since every value
// averaged is at most that sample's need. It then returns to 1 over the
// release. Buffers are made when the limiter is; process() never allocates.
class Limiter
{
public:
    Limiter(int sampleRate, float ceiling);

    // Limits frames stereo frames, interleaved, in place.
    void process(float *samples, int frames);

    // The least gain applied since the last reset: 1 where the limiter never
    // acted.
    float leastGain() const { return m_leastGain; }
    void resetLeastGain() { m_leastGain = 1.0f; }

    static constexpr double lookAheadSeconds = 0.002;
    static constexpr double releaseSeconds = 0.15;

private:
    float m_ceiling;
    std::size_t m_lookAhead;
    float m_release;
    // The delayed input, stereo, and the needs not yet out of the window.
    std::vector<float> m_delayed;
    std::vector<float> m_needs;
    std::vector<std::size_t> m_needAt;
    std::size_t m_needFirst = 0;
    std::size_t m_needCount = 0;
    std::vector<float> m_leasts;
    double m_leastSum;
    double m_perLookAhead;
    std::size_t m_sample = 0;
    // Where the look-ahead's rings stand.
    std::size_t m_slot = 0;
    float m_gain = 1.0f;
    float m_leastGain = 1.0f;
};
