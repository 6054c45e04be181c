#pragma once

#include "scene/FrameClock.h"
#include "scene/SceneView.h"

#include <QVector>

struct Input;
class Light;
class Scene;

// The scene graph's passes of one frame of the yard, written once: the view,
// the tests and the benchmarks all run their frames through it.
//
// run() takes the frame's input value, and nothing else of the player, in
// the order the world relies on:
//   1. the yard's clock advances by the frame's time;
//   2. animate the tree with the input and the clock (the world picks the
//      camera, the crane moves, the compactor advances);
//   3. updateWorldMatrix from the root down;
//   4. interact: the world may hand the car to the hook or the compactor;
//   5. updateWorldMatrix again, so that a change of parent shows in this
//      very frame;
//   6. collect the lights, in pre-order (the crane's headlight first).
// The same yard run with the same values goes through the same states to the
// bit. view() then says what a picture of the yard is taken of: the tree,
// through its active camera, with the lights just collected; the renderer's
// draw pass and passes take it from there.
//
// The list of lights is kept from frame to frame, so that a steady frame
// allocates nothing.
class FramePasses
{
public:
    void run(Scene &scene, const Input &input);
    SceneView view(Scene &scene) const;

    // The lights of the last run, in pre-order.
    const QVector<Light *> &lights() const { return m_lights; }
    // Advanced by each run's frame time.
    const FrameClock &clock() const { return m_clock; }

private:
    FrameClock m_clock;
    QVector<Light *> m_lights;
};
