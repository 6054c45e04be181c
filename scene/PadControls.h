#pragma once

#include "scene/InputTable.h"

#include <array>
#include <cstdint>

class ControlValues;

// A game controller's sticks, triggers and buttons as one frame reads them,
// in the units SDL's game controller API reports: a stick's axis from -32768
// to 32767, right and down positive, a trigger from 0 to 32767, a button
// held or not. Several controllers read as one: the furthest deflection of
// each axis and every button that one of them holds.
struct PadState
{
    std::array<std::int16_t, padPartCount> parts{};

    std::int16_t operator[](PadPart part) const { return parts[std::size_t(part)]; }
    void set(PadPart part, std::int16_t value) { parts[std::size_t(part)] = value; }
    // Another controller's state over this one.
    void merge(const PadState &other);
};

// The game controller as one device among others, beside KeyboardControls:
// it turns a frame's PadState into the values of the controls the input
// table's layout (padBindings) reaches, and a button's press into its
// command, once per press.
class PadControls
{
public:
    // The share of a stick's travel around its middle that asks for
    // nothing: a stick at rest seldom reads exactly 0, and a thumb that
    // slews must not also drive.
    static constexpr float deadZone = 0.2f;

    // How much one side of an axis asks for, from 0 to 1: nothing within
    // the dead zone, then in proportion up to the full deflection. side is
    // +1 or -1, the side of the middle that counts.
    static float deflection(std::int16_t axis, int side);

    // The state for the next frame. The commands whose buttons went down
    // since the last state are kept for commands().
    void update(const PadState &state);
    // Raises every control the layout reaches to what the pad asks for:
    // with the keys filled first, each control takes the stronger of the
    // two asks, never their sum.
    void fill(ControlValues &controls) const;

    // The commands pressed in the last update, in the layout's order.
    const Control *begin() const { return m_commands.data(); }
    const Control *end() const { return m_commands.data() + m_commandCount; }

private:
    PadState m_state;
    std::array<Control, std::size(padBindings)> m_commands{};
    std::size_t m_commandCount = 0;
};
