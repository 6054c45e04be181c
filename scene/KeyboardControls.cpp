#include "scene/KeyboardControls.h"

#include "scene/ControlValues.h"

// Shift's code lies beyond what KeyTaps tracks; it is held by its control.
void KeyboardControls::press(int key)
{
    const KeyBinding *binding = bindingOf(key, false);
    if (binding && binding->kind == ControlKind::Modifier)
        setHeld(binding->control, true);
    else
        m_taps.press(key);
}

void KeyboardControls::release(int key)
{
    const KeyBinding *binding = bindingOf(key, false);
    if (binding && binding->kind == ControlKind::Modifier)
        setHeld(binding->control, false);
    else
        m_taps.release(key);
}

void KeyboardControls::setHeld(Control control, bool held)
{
    m_held[std::size_t(control)] = held;
}

void KeyboardControls::releaseAll()
{
    m_taps.releaseAll();
    m_held.fill(false);
}

void KeyboardControls::endFrame()
{
    m_taps.endFrame();
}

void KeyboardControls::fill(ControlValues &controls) const
{
    fillHeldKeys(m_taps.state(), controls, m_held[std::size_t(Control::Steady)]);
    for (const KeyBinding &binding : keyBindings) {
        if (binding.kind == ControlKind::CameraKey)
            controls.set(binding.control, m_held[std::size_t(binding.control)] ? 1.0f : 0.0f);
    }
}

// The keyboard is read here and nowhere else: whatever moves reads the
// controls' values. A control may have more than one key, so all of them
// are let go before any held one counts.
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
