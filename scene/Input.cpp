/*
 * Sums the mouse's motion over the events between frames until endFrame() zeroes it.
 */
#include "scene/Input.h"

void CameraMotion::drag(float across, float up)
{
    // Drags of 0.1 and 0.05 before one frame read as 0.15.
    m_dragAcross += across;
    m_dragUp += up;
}

void CameraMotion::pan(float across, float up)
{
    m_panAcross += across;
    m_panUp += up;
}

void CameraMotion::wheel(float notches)
{
    m_wheel += notches;
}

void CameraMotion::endFrame()
{
    m_dragAcross = 0.0f;
    m_dragUp = 0.0f;
    m_panAcross = 0.0f;
    m_panUp = 0.0f;
    m_wheel = 0.0f;
    m_home = false;
}
