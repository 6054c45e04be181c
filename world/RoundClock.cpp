/*
 * Turns each frame's events into a round's state, time and score. frameRan() takes the round from
 * waiting through running to finished, and newRound() alone brings it back to waiting.
 */
#include "world/RoundClock.h"

#include "world/YardEvents.h"

namespace {

bool craneMoved(const YardEvents &events)
{
    // Each control is tested by itself, as a sum could cancel out: driving 1 with steering -1 is
    // still motion.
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
    // Added before the finish is looked at, so the clearing frame's time is part of the result.
    if (m_state == Running && frameTime > 0.0f)
        m_time += double(frameTime);
    if (m_state == Finished)
        return;
    if (events.contains(YardEvents::CrushStarted))
        ++m_crushed;
    if (events.contains(YardEvents::YardCleared)) {
        m_state = Finished;
        const std::optional<double> before = best();
        // A tie is no new best: 42.0 against 42.0 leaves the old one.
        m_newBest = !before || m_time < *before;
        if (m_newBest)
            m_best[m_cars] = m_time;
    }
}

void RoundClock::newRound(int cars)
{
    m_state = Waiting;
    m_cars = cars;
    m_time = 0.0;
    m_newBest = false;
}

int RoundClock::nextCars() const
{
    // Finished with 5 cars gives 6; 6 stays 6, and 8 stays 8.
    return m_state == Finished && m_cars < grownYard ? m_cars + 1 : m_cars;
}

std::optional<double> RoundClock::best(int cars) const
{
    const auto found = m_best.find(cars);
    if (found == m_best.end())
        return std::nullopt;
    return found->second;
}

void RoundClock::setBest(int cars, std::optional<double> best)
{
    if (best)
        m_best[cars] = *best;
    else
        m_best.erase(cars);
}
