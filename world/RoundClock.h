#pragma once

#include <optional>

struct YardEvents;

// Each yard is a round against the clock. The round starts waiting; its
// clock runs from the first frame in which the player moves the crane (a
// key or a stick, whatever the device) and stops in the frame the car goes
// into the compactor. It counts the yard's own time, frame by frame: a
// paused yard runs no frames and adds nothing, and a long frame (a stall, a
// minimized window) adds as much time as the yard advanced in it, never the
// wall clock's. Over the run it counts the cars crushed and keeps the best
// time.
class RoundClock
{
public:
    enum State {
        // No crane motion yet in this yard.
        Waiting,
        Running,
        // The car went into the compactor: the time is final.
        Finished,
    };

    // After each frame of the yard, with what the frame saw and its time in
    // seconds.
    void frameRan(const YardEvents &events, float frameTime);
    // A new yard: a new round, waiting. The count and the best time stay.
    void newRound();

    State state() const { return m_state; }
    // The round's time in seconds, so far or final.
    double time() const { return m_time; }
    int carsCrushed() const { return m_crushed; }
    // The fastest round finished, in seconds, if any was; a kept one from
    // an earlier run counts as well.
    std::optional<double> best() const { return m_best; }
    void setBest(std::optional<double> best) { m_best = best; }
    // The last round that finished beat the best time until then.
    bool isNewBest() const { return m_newBest; }

private:
    State m_state = Waiting;
    double m_time = 0.0;
    int m_crushed = 0;
    std::optional<double> m_best;
    bool m_newBest = false;
};
