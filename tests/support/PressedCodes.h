#pragma once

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
