#pragma once

#include "scene/ControlValues.h"

// What the mouse asks of the active camera since the last frame, and Home.
// The camera keys are controls like every other key (ControlValues).
class CameraMotion
{
public:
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

    // After a frame has read the motion, and when the view loses the
    // keyboard: the motion is spent.
    void endFrame();

private:
    float m_dragAcross = 0.0f;
    float m_dragUp = 0.0f;
    float m_panAcross = 0.0f;
    float m_panUp = 0.0f;
    float m_wheel = 0.0f;
    bool m_home = false;
};

// Everything a frame's animate pass reads of the player, handed down the
// tree as one argument: the machines, the yard and the cameras read the
// controls' values, the cameras the mouse's motion as well.
struct Input
{
    ControlValues controls;
    CameraMotion camera;
};
