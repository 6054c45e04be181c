#pragma once

#include "scene/KeyboardControls.h"
#include "scene/KeyboardState.h"

#include <QList>

// The codes from 0 to 127 that a keyboard state holds as pressed, for a
// readable comparison.
inline QList<int> pressedCodes(const KeyboardState &keyboard)
{
    QList<int> codes;
    for (int code = 0; code < 128; ++code)
        if (keyboard.isPressed(code))
            codes << code;
    return codes;
}

// The same for the controls the keyboard holds: each by the code of the key
// bound to it at start, for those from 0 to 127 (not the arrows, Shift or
// the function keys).
inline QList<int> pressedCodes(const KeyboardControls &keyboard)
{
    KeyboardState keys;
    for (const KeyBinding &binding : keyBindings) {
        if (!binding.alias && keyboard.isHeld(binding.control))
            keys.setPressed(binding.key);
    }
    return pressedCodes(keys);
}
