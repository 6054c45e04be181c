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

private:
    GLFixture m_gl;
    KeyboardState m_keyboard;
    FrameClock m_clock;
    std::unique_ptr<Scene> m_scene;
};
