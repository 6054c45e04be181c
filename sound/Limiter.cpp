/*
 * Turns a stereo stream down in place, with a gain worked out from samples that have not come out
 * yet. Each frame's need goes through the queue of least needs, the running average and the
 * release, and the result scales the frame leaving the delay ring. This state carries over between
 * calls, so a stream may be cut into blocks of any length.
 */
#include "sound/Limiter.h"

#include <algorithm>
#include <cmath>

// At 48000 Hz the look-ahead is 96 frames. m_leastSum has to start as the sum of m_leasts, since
// process() only adds differences to it.
Limiter::Limiter(int sampleRate, float ceiling)
    : m_ceiling(ceiling)
    , m_lookAhead(std::max<std::size_t>(1, std::size_t(std::lround(lookAheadSeconds * sampleRate))))
    , m_release(float(1.0 - std::exp(-1.0 / (releaseSeconds * sampleRate))))
    , m_delayed(2 * m_lookAhead, 0.0f)
    , m_needs(m_lookAhead + 1, 1.0f)
    , m_needAt(m_lookAhead + 1, 0)
    , m_leasts(m_lookAhead, 1.0f)
    , m_leastSum(double(m_lookAhead))
    , m_perLookAhead(1.0 / double(m_lookAhead))
{
}

void Limiter::process(float *samples, int frames)
{
    const std::size_t window = m_needs.size();
    const auto wrapped = [window](std::size_t index) { return index >= window ? index - window : index; };
    for (int i = 0; i < frames; ++i) {
        float &left = samples[2 * i];
        float &right = samples[2 * i + 1];
        const float peak = std::max(std::abs(left), std::abs(right));
        // Both channels share one need, which keeps their balance: a ceiling of 0.5 and a peak of
        // 0.8 give 0.625.
        const float need = peak > m_ceiling ? m_ceiling / peak : 1.0f;

        // The least need over the last lookAhead + 1 samples, kept as a
        // queue of rising needs in a ring: each sample enters and leaves it
        // once.
        while (m_needCount > 0 && m_needs[wrapped(m_needFirst + m_needCount - 1)] >= need)
            --m_needCount;
        const std::size_t back = wrapped(m_needFirst + m_needCount);
        m_needs[back] = need;
        m_needAt[back] = m_sample;
        ++m_needCount;
        if (m_needAt[m_needFirst] + window <= m_sample) {
            m_needFirst = wrapped(m_needFirst + 1);
            --m_needCount;
        }
        const float least = m_needs[m_needFirst];

        // Its average over the look-ahead.
        m_leastSum += double(least) - double(m_leasts[m_slot]);
        m_leasts[m_slot] = least;
        const float ramp = std::min(1.0f, float(m_leastSum * m_perLookAhead));

        // The gain follows the ramp down at once but closes only a small share of the gap per
        // frame on the way up, about 0.00014 at 48000 Hz.
        m_gain = ramp < m_gain ? ramp : m_gain + m_release * (ramp - m_gain);
        m_leastGain = std::min(m_leastGain, m_gain);

        // This slot was written m_lookAhead frames ago and has to be read before the new frame
        // replaces it.
        const float delayedLeft = m_delayed[2 * m_slot];
        const float delayedRight = m_delayed[2 * m_slot + 1];
        m_delayed[2 * m_slot] = left;
        m_delayed[2 * m_slot + 1] = right;
        left = delayedLeft * m_gain;
        right = delayedRight * m_gain;
        ++m_sample;
        if (++m_slot == m_lookAhead)
            m_slot = 0;
    }
}
