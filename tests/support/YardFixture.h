#pragma once

#include "app/FrameClock.h"
#include "app/KeyboardState.h"
#include "support/GLFixture.h"
#include "world/Scene.h"

#include <initializer_list>
#include <memory>

// The whole yard in a real GL context, driven frame by frame as the view
// drives it, with time and keys under the test's control.
class YardFixture
{
public:
    YardFixture();
    ~YardFixture();

    bool isValid() const { return m_gl.isValid(); }
    const QString &error() const { return m_gl.error(); }

    Scene &scene() { return *m_scene; }
    KeyboardState &keyboard() { return m_keyboard; }
    FrameClock &clock() { return m_clock; }

    // One frame of the given length without drawing: animate, update,
    // interact, update, as the view runs them.
    void frame(int milliseconds);
    // Holds the keys for the given number of frames, then releases them.
    void hold(std::initializer_list<int> keys, int frames, int milliseconds);

    // The route that brings the hook to the car's roof, from a fresh yard,
    // and on to the compactor with the car on the hook. Worked out from the
    // crane's geometry: the hook hangs 4.2 below the end of the jib, the boom
    // (4 long) pivots 2 above the turntable, which stands 3 behind the
    // crane's origin. Driving 2 ahead puts the turntable at (0, -1) in x and
    // z, 7.07 from the car and 7.21 from the compactor. At 20 ms a frame
    // every arm key turns its joint by exactly 1 degree and W drives 0.05.
    static constexpr int routeFrameMs = 20;
    void driveToTheCar();
    void carryToTheCompactor();

private:
    GLFixture m_gl;
    KeyboardState m_keyboard;
    FrameClock m_clock;
    std::unique_ptr<Scene> m_scene;
};
