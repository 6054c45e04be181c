#pragma once

#include <QElapsedTimer>

// The duration of the last frame and the running total, in seconds, at
// millisecond resolution. The clock is monotonic: a change of the system time
// never gives a negative or huge frame.
class FrameClock
{
public:
    FrameClock();

    // Ends a frame: its time is everything since the clock was started or
    // last ticked.
    void tick();
    // Ends a frame that lasted the given number of milliseconds.
    void advance(int milliseconds);
    // Leaves the time since the last tick out: the next frame is timed from
    // now, and neither the frame time nor the total changes. After a pause,
    // so that the first frame does not cover the paused time.
    void restart();

    // The time since the clock was started or last ticked, in whole
    // milliseconds, as the next tick would measure it now.
    int sinceTick() const { return int(m_timer.elapsed()); }

    float frameTime() const { return m_frameTime; }
    // The last frame's time as it was measured, in whole milliseconds.
    int frameMilliseconds() const { return m_frameMs; }
    float totalTime() const { return m_total; }

private:
    QElapsedTimer m_timer;
    float m_total = 0.0f;
    float m_frameTime = 0.0f;
    int m_frameMs = 0;
};
