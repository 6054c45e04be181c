#pragma once

#include "scene/InputTable.h"
#include "scene/KeyboardState.h"

#include <cstdint>

// What the player asks of the active camera, as one frame reads it: the
// camera keys held, and what the mouse did since the last frame.
class CameraMotion
{
public:
    // A camera key (ControlKind::CameraKey) held or let go.
    void setHeld(Control control, bool held);
    bool isHeld(Control control) const { return (m_held & bit(control)) != 0; }

    // Mouse motion is measured in view heights, so that it means the same
    // in a window of any size: a drag over the whole height is 1. Right and
    // up are positive.
    void drag(float across, float up);
    void pan(float across, float up);
    // Wheel notches; positive brings the camera closer.
    void wheel(float notches);
    // The camera goes back to where it started.
    void home() { m_home = true; }

    float dragAcross() const { return m_dragAcross; }
    float dragUp() const { return m_dragUp; }
    float panAcross() const { return m_panAcross; }
    float panUp() const { return m_panUp; }
    float wheelNotches() const { return m_wheel; }
    bool homeAsked() const { return m_home; }

    // After a frame has read the motion: the mouse's is spent; the keys
    // stay held.
    void endFrame();
    // Nothing is held or asked, as when the view loses the keyboard.
    void releaseAll();

private:
    static constexpr std::uint32_t bit(Control control) { return std::uint32_t(1) << unsigned(control); }

    std::uint32_t m_held = 0;
    float m_dragAcross = 0.0f;
    float m_dragUp = 0.0f;
    float m_panAcross = 0.0f;
    float m_panUp = 0.0f;
    float m_wheel = 0.0f;
    bool m_home = false;
};

// Everything a frame's animate pass reads of the player, handed down the
// tree as one argument: the machines read the keys, the cameras the motion.
struct Input
{
    KeyboardState keys;
    CameraMotion camera;
};
