#pragma once

#include <QString>
#include <cstdint>

// How many frames a second the view shows, for tests and bug reports: with
// MAVLE_FRAME_RATE=1 in the environment the program prints on standard
// error, for every second or more in which it showed frames, one line
//
//   frame rate: 60 frames in 1003 ms, refresh rate 60 Hz
//
// counted from the first frame shown in it to the first one after it, and
// the refresh rate that paces the frames (0 where the screen tells none).
// A still yard shows no frames and prints nothing.
class FrameRateLog
{
public:
    static constexpr double windowMs = 1000.0;

    // Whether the environment asks for the log.
    static bool isRequested();

    // A frame was shown at this time (any monotonic clock, in nanoseconds).
    // Returns the line for the second that this frame ends, or an empty
    // string while it runs.
    QString frameShown(std::int64_t nowNs, double refreshRate);
    // A frame was shown now: the line, when one is due, goes to standard
    // error.
    void frameShown(double refreshRate);

private:
    std::int64_t m_startNs = 0;
    int m_frames = 0;
};
