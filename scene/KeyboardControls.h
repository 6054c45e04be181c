#pragma once

#include "scene/InputTable.h"

#include <array>

class ControlValues;
class KeyboardState;

// The keyboard as one device among others: it turns the controls whose keys
// are held for a frame into the controls' values, 1 where one is held and 0
// where none is. Which key holds which control is the input router's
// business (its action map); here a control is held or not.
//
// A control pressed and released again between two frames still reads held
// in exactly the next frame, so a quick tap, such as of a camera key, is never
// lost however long the frames take; one held across a frame is let go at
// once. While Shift (Control::Steady) is held, a crane key asks for a quarter
// of its control, for placing the hook.
class KeyboardControls
{
public:
    // What a crane key asks for while Shift is held.
    static constexpr float steadyValue = 0.25f;

    void press(Control control);
    void release(Control control);
    // Nothing is held, as when the view loses the keyboard: a release that
    // happens elsewhere never reaches it.
    void releaseAll();
    // After a frame has read the controls: the taps it saw are let go.
    void endFrame();

    // As the next frame sees it.
    bool isHeld(Control control) const { return m_held[index(control)]; }

    // Sets every control that a held key reaches for the frame: the yard's
    // keys and the camera keys, with Shift applied.
    void fill(ControlValues &controls) const;
    // Sets the yard's held keys' controls (ControlKind::YardKey) from a
    // keyboard state of Qt key codes, read through the keys bound at start,
    // as fill() does; the other controls are left alone. With steady, the
    // crane's keys ask for steadyValue. For a driver without the view.
    static void fillHeldKeys(const KeyboardState &keys, ControlValues &controls, bool steady = false);

private:
    static constexpr std::size_t index(Control control) { return std::size_t(control); }

    std::array<bool, controlCount> m_held{};
    // Pressed since the last frame, and those of them released again.
    std::array<bool, controlCount> m_pressedSinceFrame{};
    std::array<bool, controlCount> m_releasedSinceFrame{};
};
