#pragma once

#include "scene/Input.h"
#include "scene/KeyboardControls.h"
#include "scene/KeyboardState.h"
#include "support/YardDriver.h"
#include "world/FramePasses.h"

#include <vector>

class Scene;

// Drives a yard with keys along the car's route, as the other drivers do,
// and keeps every frame's input value as the yard read it, so that a test
// can play the same values again.
class KeepingDriver : public YardDriver
{
public:
    explicit KeepingDriver(Scene &scene)
        : m_scene(scene)
    {
    }

    void frame(int milliseconds) override
    {
        Input input;
        input.frameMs = milliseconds;
        KeyboardControls::fillHeldKeys(m_keys, input.controls);
        m_values.push_back(input);
        m_passes.run(m_scene, input);
    }
    void press(int key) override { m_keys.setPressed(key); }
    void release(int key) override { m_keys.setReleased(key); }

    const std::vector<Input> &values() const { return m_values; }

private:
    Scene &m_scene;
    KeyboardState m_keys;
    FramePasses m_passes;
    std::vector<Input> m_values;
};
