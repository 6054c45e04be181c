#pragma once

#include "support/GLFixture.h"
#include "support/YardDriver.h"
#include "world/Scene.h"

#include <initializer_list>
#include <memory>

// The whole yard in a real GL context, driven frame by frame through the
// program's own frame, with time and keys under the test's control.
class YardFixture
{
public:
    static constexpr int routeFrameMs = YardDriver::routeFrameMs;

    YardFixture();
    ~YardFixture();

    bool isValid() const { return m_gl.isValid(); }
    const QString &error() const { return m_gl.error(); }

    Scene &scene() { return *m_scene; }
    KeyboardState &keyboard() { return m_driver->keyboard(); }
    const FrameClock &clock() const { return m_driver->clock(); }
    SceneDriver &driver() { return *m_driver; }

    // One frame of the given length without drawing.
    void frame(int milliseconds) { m_driver->frame(milliseconds); }
    // Holds the keys for the given number of frames, then releases them.
    void hold(std::initializer_list<int> keys, int frames, int milliseconds)
    {
        m_driver->hold(keys, frames, milliseconds);
    }

    void driveToTheCar() { m_driver->driveToTheCar(); }
    void carryToTheCompactor() { m_driver->carryToTheCompactor(); }

private:
    GLFixture m_gl;
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<SceneDriver> m_driver;
};
