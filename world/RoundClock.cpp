#include "world/RoundClock.h"

#include "world/YardEvents.h"

namespace {

bool craneMoved(const YardEvents &events)
{
    return events.driving != 0.0f || events.steering != 0.0f || events.slewing != 0.0f || events.boom != 0.0f
           || events.jib != 0.0f;
}

} // namespace

// The frame that moves the crane first counts whole: the player's hand was
// on the control for all of it.
void RoundClock::frameRan(const YardEvents &events, float frameTime)
{
    if (m_state == Waiting && craneMoved(events))
        m_state = Running;
    if (m_state == Running && frameTime > 0.0f)
        m_time += double(frameTime);
    if (m_state != Finished && events.contains(YardEvents::CrushStarted)) {
        m_state = Finished;
        ++m_crushed;
        m_newBest = !m_best || m_time < *m_best;
        if (m_newBest)
            m_best = m_time;
    }
}

void RoundClock::newRound()
{
    m_state = Waiting;
    m_time = 0.0;
    m_newBest = false;
}
