/*
 * Turns key events into the state that frames read, holding back the release of a key pressed
 * since the last frame until endFrame().
 */
#include "scene/KeyTaps.h"

void KeyTaps::press(int key)
{
    m_held.setPressed(key);
    m_pressedSinceFrame.setPressed(key);
    // Cancels a release held back earlier, so that press, release, press within one frame leaves
    // the key held after endFrame().
    m_releasedSinceFrame.setReleased(key);
}

void KeyTaps::release(int key)
{
    if (m_pressedSinceFrame.isPressed(key))
        m_releasedSinceFrame.setPressed(key);
    else
        m_held.setReleased(key);
}

void KeyTaps::endFrame()
{
    for (int key = 0; key < KeyboardState::keyCount; ++key) {
        if (m_releasedSinceFrame.isPressed(key))
            m_held.setReleased(key);
    }
    m_pressedSinceFrame.releaseAll();
    m_releasedSinceFrame.releaseAll();
}

void KeyTaps::releaseAll()
{
    m_held.releaseAll();
    m_pressedSinceFrame.releaseAll();
    m_releasedSinceFrame.releaseAll();
}
