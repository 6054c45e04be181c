#pragma once

#include <array>

// Which keys are held, by Qt key code. Only codes 0 to 127 are tracked: Qt
// reports letters under their upper-case code whatever Shift or Caps Lock say,
// and digits under 48 to 57. Arrows, function keys, modifiers and the like have
// codes far above and always read as released.
class KeyboardState
{
public:
    static constexpr int keyCount = 128;

    void setPressed(int key);
    void setReleased(int key);
    bool isPressed(int key) const;
    // Every key reads released, as when the view loses the keyboard: a
    // release that happens elsewhere never reaches the view.
    void releaseAll();

private:
    static bool isTracked(int key) { return static_cast<unsigned>(key) < unsigned(keyCount); }

    std::array<bool, keyCount> m_pressed{};
};
