#pragma once

#include "scene/InputTable.h"
#include "scene/KeyTaps.h"

#include <array>

class ControlValues;

// The keyboard as one device among others: it turns the keys held for a
// frame into the values of their controls, 1 where a key of the control is
// held and 0 where none is. The yard's held keys go through KeyTaps, so that
// a key tapped between two frames is seen in exactly one frame; the camera
// keys, whose codes lie beyond what KeyboardState tracks, are held by their
// control until let go. Shift (Control::Steady) is held the same way: while
// it is, a crane key asks for a quarter of its control, for placing the hook.
class KeyboardControls
{
public:
    // What a crane key asks for while Shift is held.
    static constexpr float steadyValue = 0.25f;

    void press(int key);
    void release(int key);
    // A camera key (ControlKind::CameraKey) held or let go.
    void setHeld(Control control, bool held);
    // Nothing is held, as when the view loses the keyboard: a release that
    // happens elsewhere never reaches it.
    void releaseAll();
    // After a frame has read the keys: the taps it saw are released.
    void endFrame();

    // The yard's held keys as the next frame sees them.
    const KeyboardState &state() const { return m_taps.state(); }

    // Sets every control that a key reaches for the frame: the yard's held
    // keys and the camera keys.
    void fill(ControlValues &controls) const;
    // Sets the yard's held keys' controls (ControlKind::YardKey) from a
    // keyboard state, as fill() does; the other controls are left alone.
    // With steady, the crane's keys ask for steadyValue.
    static void fillHeldKeys(const KeyboardState &keys, ControlValues &controls, bool steady = false);

private:
    KeyTaps m_taps;
    std::array<bool, controlCount> m_held{};
};
