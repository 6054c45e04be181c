/*
 * Every access by key code goes through isTracked first, so negative codes and those above 127
 * never index the array.
 */
#include "scene/KeyboardState.h"

void KeyboardState::setPressed(int key)
{
    if (isTracked(key))
        m_pressed[key] = true;
}

void KeyboardState::setReleased(int key)
{
    if (isTracked(key))
        m_pressed[key] = false;
}

bool KeyboardState::isPressed(int key) const
{
    return isTracked(key) && m_pressed[key];
}

void KeyboardState::releaseAll()
{
    m_pressed.fill(false);
}
