#pragma once

#include <array>
#include <cstddef>

// What the yard's last frame saw happen, beside the report that says how it
// stands: the moments in the order they came, and the motions under way with
// their rates. Whoever listens (a sound, a round's clock) reads them after
// each frame rather than comparing two reports. A plain value that a frame
// refills in place, so that it costs no allocation.
struct YardEvents
{
    enum Event {
        // The yard's first frame.
        NewYard,
        // The car hangs on the hook.
        PickedUp,
        // The car stands in the compactor.
        SetDown,
        // The compactor begins its cycle on the car.
        CrushStarted,
        // The compactor is back at rest after its cycle.
        CrushEnded,
    };
    // Each event happens at most once in a yard's life, so one frame sees
    // at most all of them.
    static constexpr std::size_t capacity = 5;

    const Event *begin() const { return m_events.data(); }
    const Event *end() const { return m_events.data() + m_count; }
    std::size_t count() const { return m_count; }
    bool contains(Event event) const
    {
        for (const Event seen : *this) {
            if (seen == event)
                return true;
        }
        return false;
    }

    void add(Event event)
    {
        if (m_count < capacity)
            m_events[m_count++] = event;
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
    std::array<Event, capacity> m_events{};
    std::size_t m_count = 0;
};
