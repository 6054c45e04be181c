/*
 * Writes the controls' values, raise() going through set() so that both clamp.
 */
#include "scene/ControlValues.h"

#include <algorithm>

void ControlValues::set(Control control, float value)
{
    // A NaN asks for nothing.
    m_values[index(control)] = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

void ControlValues::raise(Control control, float value)
{
    // A NaN compares false, so the earlier value stays.
    if (value > this->value(control))
        set(control, value);
}
