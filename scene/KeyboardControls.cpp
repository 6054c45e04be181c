#include "scene/KeyboardControls.h"

#include "scene/ControlValues.h"
#include "scene/KeyboardState.h"

void KeyboardControls::press(Control control)
{
    m_held[index(control)] = true;
    m_pressedSinceFrame[index(control)] = true;
    m_releasedSinceFrame[index(control)] = false;
}

// A control pressed since the last frame stays held until that frame has
// seen it.
void KeyboardControls::release(Control control)
{
    if (m_pressedSinceFrame[index(control)])
        m_releasedSinceFrame[index(control)] = true;
    else
        m_held[index(control)] = false;
}

void KeyboardControls::releaseAll()
{
    m_held.fill(false);
    m_pressedSinceFrame.fill(false);
    m_releasedSinceFrame.fill(false);
}

void KeyboardControls::endFrame()
{
    for (std::size_t control = 0; control < controlCount; ++control) {
        if (m_releasedSinceFrame[control])
            m_held[control] = false;
    }
    m_pressedSinceFrame.fill(false);
    m_releasedSinceFrame.fill(false);
}

// The keyboard is read here and nowhere else: whatever moves reads the
// controls' values.
void KeyboardControls::fill(ControlValues &controls) const
{
    const bool steady = isHeld(Control::Steady);
    for (std::size_t i = 0; i < controlCount; ++i) {
        const auto control = Control(i);
        const ControlKind kind = kindOf(control);
        if (kind != ControlKind::YardKey && kind != ControlKind::CameraKey)
            continue;
        const float full = steady && movesTheCrane(control) ? steadyValue : 1.0f;
        controls.set(control, m_held[i] ? full : 0.0f);
    }
}

// A control may have more than one key, so all of them are let go before
// any held one counts.
void KeyboardControls::fillHeldKeys(const KeyboardState &keys, ControlValues &controls, bool steady)
{
    for (const KeyBinding &binding : keyBindings) {
        if (binding.kind == ControlKind::YardKey)
            controls.set(binding.control, 0.0f);
    }
    for (const KeyBinding &binding : keyBindings) {
        if (binding.kind == ControlKind::YardKey && keys.isPressed(binding.key))
            controls.raise(binding.control, steady && movesTheCrane(binding.control) ? steadyValue : 1.0f);
    }
}
