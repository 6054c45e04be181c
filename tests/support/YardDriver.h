#pragma once

#include "scene/FrameClock.h"
#include "scene/Input.h"
#include "scene/KeyboardState.h"
#include "world/FramePasses.h"

#include <initializer_list>

class Scene;

// Drives the yard with keys and frames of a chosen length, and knows the
// route that carries the car into the compactor. What a frame and a key are
// is the driver's: SceneDriver runs the frame on a yard directly, a driver of
// the view sends it key events and asks it for its own frames.
class YardDriver
{
public:
    // The route that brings the hook to the car's roof, from a fresh yard,
    // and on to the compactor with the car on the hook. Worked out from the
    // crane's geometry: the hook hangs 4.2 below the end of the jib, the boom
    // (4 long) pivots 2 above the turntable, which stands 3 behind the
    // crane's origin. Driving 2 ahead puts the turntable at (0, -1) in x and
    // z, 7.07 from the car and 7.21 from the compactor. At 20 ms a frame
    // every arm key turns its joint by exactly 1 degree and W drives 0.05.
    static constexpr int routeFrameMs = 20;

    virtual ~YardDriver() = default;

    // One frame of the given length with the keys as they are.
    virtual void frame(int milliseconds) = 0;
    virtual void press(int key) = 0;
    virtual void release(int key) = 0;

    // Holds the keys for the given number of frames, then releases them.
    void hold(std::initializer_list<int> keys, int frames, int milliseconds = routeFrameMs);

    void driveToTheCar();
    void carryToTheCompactor();
    // In a yard of two cars, from where carryToTheCompactor() left the
    // crane: the arm back to the pose that reached the first car, slewed to
    // the second, which stands as far from the turntable (its roof is picked
    // up on the way), and back over the compactor with it.
    void fetchTheSecondCar();
};

// Runs the program's frame on a yard that it does not own, with keys and
// time of its own: the view's frame without the view.
class SceneDriver : public YardDriver
{
public:
    explicit SceneDriver(Scene &scene)
        : m_scene(scene)
    {
    }

    void frame(int milliseconds) override;
    void press(int key) override { m_keys.setPressed(key); }
    void release(int key) override { m_keys.setReleased(key); }

    Scene &scene() { return m_scene; }
    // The keys held; each frame fills the controls from them as the view
    // does from its keyboard.
    KeyboardState &keyboard() { return m_keys; }
    // The camera motion that the next frame reads; the driver spends it
    // after each frame, as the view does.
    CameraMotion &camera() { return m_input.camera; }
    // The controls that no key of the keyboard state reaches, such as the
    // camera keys', held at the value set until set again.
    ControlValues &controls() { return m_input.controls; }
    // The yard's clock, advanced by each frame's time.
    const FrameClock &clock() const { return m_frame.clock(); }
    FramePasses &framePasses() { return m_frame; }
    // What a picture of the yard is taken of, as the last frame left it.
    SceneView view() const { return m_frame.view(m_scene); }

private:
    Scene &m_scene;
    KeyboardState m_keys;
    Input m_input;
    FramePasses m_frame;
};
