#include "scene/KeyboardControls.h"

#include "scene/ControlValues.h"

void KeyboardControls::press(int key)
{
    m_taps.press(key);
}

void KeyboardControls::release(int key)
{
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
    fillHeldKeys(m_taps.state(), controls);
    for (const KeyBinding &binding : keyBindings) {
        if (binding.kind == ControlKind::CameraKey)
            controls.set(binding.control, m_held[std::size_t(binding.control)] ? 1.0f : 0.0f);
    }
}

// The keyboard is read here and nowhere else: whatever moves reads the
// controls' values. A control may have more than one key, so all of them
// are let go before any held one counts.
void KeyboardControls::fillHeldKeys(const KeyboardState &keys, ControlValues &controls)
{
    for (const KeyBinding &binding : keyBindings) {
        if (binding.kind == ControlKind::YardKey)
            controls.set(binding.control, 0.0f);
    }
    for (const KeyBinding &binding : keyBindings) {
        if (binding.kind == ControlKind::YardKey && keys.isPressed(binding.key))
            controls.raise(binding.control, 1.0f);
    }
}
