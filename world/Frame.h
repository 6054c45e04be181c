#pragma once

#include <QVector>

class DiffuseShader;
class FrameClock;
struct Input;
class Light;
class PictureTarget;
class Scene;

// One frame of the yard, written once: the view, the tests and the
// benchmarks all run their frames through it.
//
// run() is the scene graph's part of a frame, in the order the world relies
// on:
//   1. animate the tree with the keys and the clock's frame time (the world
//      picks the camera, the crane moves, the compactor advances);
//   2. updateWorldMatrix from the root down;
//   3. interact: the world may hand the car to the hook or the compactor;
//   4. updateWorldMatrix again, so that a change of parent shows in this
//      very frame;
//   5. collect the lights, in pre-order (the crane's headlight first).
// draw() then shows the result with the lights just collected: clear, the
// frame uniforms through the active camera, every mesh; with a picture
// target, into the target, which then resolves the picture into the
// framebuffer that was bound.
//
// The list of lights is kept from frame to frame, so that a steady frame
// allocates nothing.
class Frame
{
public:
    void run(Scene &scene, const Input &input, const FrameClock &clock);
    // Needs the GL context current and the shading program loaded. Without
    // a target, straight into the bound framebuffer.
    void draw(Scene &scene, DiffuseShader &shader, PictureTarget *picture = nullptr) const;

    // The lights of the last run, in pre-order.
    const QVector<Light *> &lights() const { return m_lights; }

private:
    QVector<Light *> m_lights;
};
