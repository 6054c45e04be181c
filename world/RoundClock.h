#pragma once

#include <map>
#include <optional>

struct YardEvents;

// Each yard is a round against the clock. The round starts waiting; its
// clock runs from the first frame in which the player moves the crane (a
// key or a stick, whatever the device) and stops in the frame the yard's
// last car goes into the compactor. It counts the yard's own time, frame by
// frame: a paused yard runs no frames and adds nothing, and a long frame (a
// stall, a minimized window) adds as much time as the yard advanced in it,
// never the wall clock's. Over the run it counts the cars crushed and keeps
// the best time of each yard size.
class RoundClock
{
public:
    enum State {
        // No crane motion yet in this yard.
        Waiting,
        Running,
        // The yard's last car went into the compactor: the time is final.
        Finished,
    };

    // After each frame of the yard, with what the frame saw and its time in
    // seconds.
    void frameRan(const YardEvents &events, float frameTime);
    // A new yard of so many cars: a new round, waiting. The count and the
    // best times stay.
    void newRound(int cars = 1);

    State state() const { return m_state; }
    // The round's yard size.
    int cars() const { return m_cars; }
    // The size of the yard that follows this one: a yard cleared is followed
    // by one with one more car, up to grownYard; one not cleared, or one
    // larger than that, by one of the same size.
    int nextCars() const;
    static constexpr int grownYard = 6;
    // The round's time in seconds, so far or final.
    double time() const { return m_time; }
    int carsCrushed() const { return m_crushed; }
    // The fastest round finished of this yard's size, in seconds, if any
    // was; a kept one from an earlier run counts as well.
    std::optional<double> best() const { return best(m_cars); }
    std::optional<double> best(int cars) const;
    void setBest(std::optional<double> best) { setBest(m_cars, best); }
    void setBest(int cars, std::optional<double> best);
    // The last round that finished beat the best time of its size until
    // then.
    bool isNewBest() const { return m_newBest; }

private:
    State m_state = Waiting;
    int m_cars = 1;
    double m_time = 0.0;
    int m_crushed = 0;
    std::map<int, double> m_best;
    bool m_newBest = false;
};
