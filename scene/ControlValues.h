#pragma once

#include "scene/InputTable.h"

#include <array>

// How far each control of the input table is asked for in one frame, from 0
// (not at all) to 1 (fully). A key gives 0 or 1, a stick anything between;
// whoever reads a control cannot tell them apart and multiplies its full rate
// by the value, so that 1 moves exactly as a held key always has. Every
// control is one-sided (BoomUp and BoomDown are two controls), so no value is
// negative.
class ControlValues
{
public:
    float value(Control control) const { return m_values[index(control)]; }
    // Clamped to 0 to 1.
    void set(Control control, float value);
    // Two devices asking for one control: the stronger ask counts, never
    // the sum, so that two of them together never move faster than one.
    void raise(Control control, float value);
    // Nothing is asked.
    void clear() { m_values.fill(0.0f); }

private:
    static constexpr std::size_t index(Control control) { return std::size_t(control); }

    std::array<float, controlCount> m_values{};
};
