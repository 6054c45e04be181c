#pragma once

#include <array>
#include <cstddef>

// What the yard's last frame saw happen, beside the report that says how it
// stands: the moments in the order they came, each with the car it
// concerns, and the motions under way with their rates. Whoever listens (a
// sound, a round's clock) reads them after each frame rather than comparing
// two reports. A plain value that a frame refills in place, so that it costs
// no allocation.
struct YardEvents
{
    enum Event {
        // The yard's first frame.
        NewYard,
        // A car hangs on the hook.
        PickedUp,
        // A car stands in the compactor.
        SetDown,
        // The compactor begins its cycle on a car.
        CrushStarted,
        // The compactor is back at rest after its cycle.
        CrushEnded,
        // The compactor has pushed the crushed car onto the pile, and is
        // free for the next.
        BlockPiled,
        // The yard's last car went into the compactor: the yard is cleared.
        YardCleared,
    };
    // One frame sees each event at most once: a frame moves at most one car
    // between the ground, the hook and the compactor.
    static constexpr std::size_t capacity = 8;
    // The car of an event that concerns none (NewYard, YardCleared).
    static constexpr int noCar = -1;

    struct Happening
    {
        Event event = NewYard;
        // The car's number in the yard, from 0.
        int car = noCar;
    };

    const Happening *begin() const { return m_events.data(); }
    const Happening *end() const { return m_events.data() + m_count; }
    std::size_t count() const { return m_count; }
    bool contains(Event event) const { return carOf(event) != notSeen; }
    // The car the event concerned in this frame, noCar for an event of the
    // yard's, or notSeen when the frame did not see it.
    static constexpr int notSeen = -2;
    int carOf(Event event) const
    {
        for (const Happening &seen : *this) {
            if (seen.event == event)
                return seen.car;
        }
        return notSeen;
    }

    void add(Event event, int car = noCar)
    {
        if (m_count < capacity)
            m_events[m_count++] = {event, car};
    }
    // No event and nothing under way, as at the start of a frame.
    void clear() { *this = YardEvents(); }

    // The crane's motions in the frame, per second, signed as the crane's
    // state: driving in units (forward only), steering and slewing in
    // degrees positive to the left, the boom and the jib in degrees
    // positive forward (down). Steering is the player's, not the wheels
    // straightening as the crane drives.
    float driving = 0.0f;
    float steering = 0.0f;
    float slewing = 0.0f;
    float boom = 0.0f;
    float jib = 0.0f;
    // The compactor's plates are under way: from the frame that starts the
    // crush to the one before it ends.
    bool compacting = false;

private:
    std::array<Happening, capacity> m_events{};
    std::size_t m_count = 0;
};
