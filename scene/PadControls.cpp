/*
 * Turns pad readings into control values and one-shot commands. update() compares the new state
 * with the stored one to find the commands, then stores it. fill() reads that stored state for the
 * remaining controls, so it follows update().
 */
#include "scene/PadControls.h"

#include "scene/ControlValues.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A full deflection on either side; the negative side reaches one step
// further, which counts as full as well.
constexpr float fullAxis = 32767.0f;

bool isCommand(Control control)
{
    const KeyBinding *binding = bindingFor(control);
    return binding && binding->kind == ControlKind::Command;
}

} // namespace

void PadState::merge(const PadState &other)
{
    for (std::size_t part = 0; part < padPartCount; ++part) {
        // On equal magnitudes the value already held stays.
        if (std::abs(int(other.parts[part])) > std::abs(int(parts[part])))
            parts[part] = other.parts[part];
    }
}

float PadControls::deflection(std::int16_t axis, int side)
{
    const float pushed = std::min(float(side) * float(axis) / fullAxis, 1.0f);
    if (pushed <= deadZone)
        return 0.0f;
    // Rescaled so that the answer rises from 0 without a jump at the dead zone's edge: 0.6 gives
    // 0.4 / 0.8 = 0.5.
    return (pushed - deadZone) / (1.0f - deadZone);
}

void PadControls::update(const PadState &state)
{
    // The last update's commands are dropped here, so they have to be read before the next one.
    m_commandCount = 0;
    for (const PadBinding &binding : padBindings) {
        if (isCommand(binding.control) && deflection(state[binding.part], binding.side) > 0.0f
            && deflection(m_state[binding.part], binding.side) == 0.0f)
            m_commands[m_commandCount++] = binding.control;
    }
    m_state = state;
}

void PadControls::fill(ControlValues &controls) const
{
    for (const PadBinding &binding : padBindings) {
        if (!isCommand(binding.control))
            controls.raise(binding.control, deflection(m_state[binding.part], binding.side));
    }
}
