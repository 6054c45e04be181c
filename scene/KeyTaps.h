#pragma once

#include "scene/KeyboardState.h"

// The keyboard as the frames see it, fed by key events that arrive between
// frames. A key pressed and released again before the next frame still reads
// pressed in exactly that one frame, so a quick tap, such as of a camera key,
// is never lost however long the frames take. A key held across a frame is
// released at once, and an auto-repeat's release followed by a press keeps it
// held.
class KeyTaps
{
public:
    void press(int key);
    void release(int key);
    // After a frame has read the keys: the taps it saw are released.
    void endFrame();
    // Every key reads released, as when the view loses the keyboard: a release
    // that happens elsewhere never reaches it.
    void releaseAll();

    const KeyboardState &state() const { return m_held; }

private:
    KeyboardState m_held;
    // Keys pressed since the last frame, and those of them released again.
    KeyboardState m_pressedSinceFrame;
    KeyboardState m_releasedSinceFrame;
};
