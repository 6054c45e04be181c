#include "app/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double nsPerMs = 1.0e6;

} // namespace

void FramePacer::setRefreshRate(double hertz)
{
    m_refreshRate = hertz > 0.0 ? hertz : 0.0;
}

void FramePacer::followScreen(double hertz)
{
    if (!m_fixed)
        setRefreshRate(hertz);
}

void FramePacer::fixRefreshRate(double hertz)
{
    m_fixed = true;
    setRefreshRate(hertz);
}

double FramePacer::intervalMs() const
{
    return m_refreshRate > 0.0 ? 1000.0 / m_refreshRate : fallbackIntervalMs;
}

void FramePacer::frameStarted(std::int64_t nowNs)
{
    const double interval = intervalMs() * nsPerMs;
    const double now = double(nowNs);
    // A frame that started a whole interval after it was due is late: the
    // grid starts again from it.
    if (!m_started || now >= m_dueNs + interval || now < m_dueNs - interval)
        m_dueNs = now;
    m_started = true;
    m_dueNs += interval;
}

int FramePacer::msUntilDue(std::int64_t nowNs) const
{
    return std::max(0, int(std::ceil((m_dueNs - double(nowNs)) / nsPerMs)));
}
