#pragma once

#include "scene/ControlValues.h"

#include <cstdint>

// What the mouse asks of the active camera since the last frame, and Home.
// The camera keys are controls like every other key (ControlValues).
class CameraMotion
{
public:
    // Mouse motion is measured in view heights, so that it means the same
    // in a window of any size: a drag over the whole height is 1. Right and
    // up are positive.
    void drag(float across, float up);
    void pan(float across, float up);
    // Wheel notches; positive brings the camera closer.
    void wheel(float notches);
    // The camera goes back to where it started.
    void home() { m_home = true; }

    float dragAcross() const { return m_dragAcross; }
    float dragUp() const { return m_dragUp; }
    float panAcross() const { return m_panAcross; }
    float panUp() const { return m_panUp; }
    float wheelNotches() const { return m_wheel; }
    bool homeAsked() const { return m_home; }

    // After a frame has read the motion, and when the view loses the
    // keyboard: the motion is spent.
    void endFrame();

private:
    float m_dragAcross = 0.0f;
    float m_dragUp = 0.0f;
    float m_panAcross = 0.0f;
    float m_panUp = 0.0f;
    float m_wheel = 0.0f;
    bool m_home = false;
};

// The commands of the input table (ControlKind::Command) pressed since the
// last frame, each once however often it was pressed.
class Commands
{
public:
    void add(Control command) { m_bits |= bit(command); }
    bool contains(Control command) const { return (m_bits & bit(command)) != 0; }
    bool isEmpty() const { return m_bits == 0; }
    void clear() { m_bits = 0; }

    // One bit a control, by its number in the input table.
    std::uint64_t bits() const { return m_bits; }
    static Commands fromBits(std::uint64_t bits)
    {
        Commands commands;
        commands.m_bits = bits;
        return commands;
    }
    bool operator==(const Commands &other) const { return m_bits == other.m_bits; }

private:
    static_assert(controlCount <= 64, "a command is one bit of 64");
    static constexpr std::uint64_t bit(Control control) { return std::uint64_t(1) << unsigned(control); }

    std::uint64_t m_bits = 0;
};

// Everything one frame of the yard reads of the player, as one plain value
// that every device folds into once a frame: the frame's time, the
// controls' values (the machines, the yard and the cameras read them), the
// mouse's motion for the cameras, and the commands pressed since the last
// frame. It is handed down the tree as one argument, and copied whole, so
// that a run can be kept as the list of its frames' values and played again.
struct Input
{
    // As the run's clock measured the frame, in whole milliseconds: the
    // yard's clock advances by exactly this.
    int frameMs = 0;
    ControlValues controls;
    CameraMotion camera;
    Commands commands;
};
