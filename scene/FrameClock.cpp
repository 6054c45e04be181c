/*
 * Times frames, from its own timer or from given milliseconds.
 */
#include "scene/FrameClock.h"

FrameClock::FrameClock()
{
    m_timer.start();
}

void FrameClock::tick()
{
    // Reading and restarting in one call loses no time between frames.
    advance(int(m_timer.restart()));
}

void FrameClock::advance(int milliseconds)
{
    m_frameMs = milliseconds;
    m_frameTime = float(milliseconds) / 1000.0f;
    m_total += m_frameTime;
}

void FrameClock::restart()
{
    m_timer.restart();
}
