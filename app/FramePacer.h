#pragma once

#include <cstdint>

// When the run's next frame is due: at the screen's refresh rate where the
// screen tells it, so that a 144 Hz screen gets 144 frames a second and a
// 60 Hz one none that it cannot show, and at the fallback interval where it
// does not. Frames are due on a fixed grid of refresh intervals from the
// first, so that the whole milliseconds a timer waits do not add up: no
// second has more frames than the rate, and one that fits has as many. A
// frame that runs late does not bring the next ones closer together: the
// grid starts again from it.
class FramePacer
{
public:
    // Where the screen does not tell its rate, as a 16 ms timer did.
    static constexpr double fallbackIntervalMs = 16.0;

    // In frames a second; 0 or less where the screen does not tell.
    void setRefreshRate(double hertz);
    // The screen's rate, read again every frame: the window may have gone
    // to another screen. A rate fixed here (as a test does) stays instead.
    void followScreen(double hertz);
    void fixRefreshRate(double hertz);
    double refreshRate() const { return m_refreshRate; }
    // The frame's budget: the refresh interval, in milliseconds.
    double intervalMs() const;

    // A frame starts at this time (any monotonic clock, in nanoseconds).
    void frameStarted(std::int64_t nowNs);
    // The milliseconds to wait from this time until the next frame is due,
    // rounded up, so that it is never early; 0 when it is due already.
    int msUntilDue(std::int64_t nowNs) const;

private:
    double m_refreshRate = 0.0;
    bool m_fixed = false;
    // When the next frame is due, on the grid.
    double m_dueNs = 0.0;
    bool m_started = false;
};
