#pragma once

#include "support/YardDriver.h"
#include "world/Scene.h"

#include <initializer_list>
#include <memory>

// The whole yard, driven frame by frame through the program's own frame,
// with time and keys under the test's control. It needs no GL context and
// no display.
class YardFixture
{
public:
    static constexpr int routeFrameMs = YardDriver::routeFrameMs;

    YardFixture();
    ~YardFixture();

    Scene &scene() { return *m_scene; }
    KeyboardState &keyboard() { return m_driver->keyboard(); }
    const FrameClock &clock() const { return m_driver->clock(); }
    SceneDriver &driver() { return *m_driver; }

    // One frame of the given length.
    void frame(int milliseconds) { m_driver->frame(milliseconds); }
    // Holds the keys for the given number of frames, then releases them.
    void hold(std::initializer_list<int> keys, int frames, int milliseconds)
    {
        m_driver->hold(keys, frames, milliseconds);
    }
    void driveToTheCar() { m_driver->driveToTheCar(); }
    void carryToTheCompactor() { m_driver->carryToTheCompactor(); }

private:
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<SceneDriver> m_driver;
};
