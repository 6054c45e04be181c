#pragma once

#include <QVector>

#include <functional>

class AbstractObject;
class Camera;
class DiffuseShader;
class FrameClock;
struct Input;
class Light;
struct RenderTarget;
class PictureTarget;
class Scene;
class ShadowMap;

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
// draw() then shows the result with the lights just collected, in passes:
//   1. shadow: with a shadow map and a directional light among the lights
//      the program takes, the casters' depth seen from the first such
//      light, into the map;
//   2. colour: into the target, or into the picture target's multisampled
//      framebuffer where it smooths the edges, cleared, the frame uniforms
//      through the active camera, every mesh, the directional light's term
//      shadowed where there was a shadow pass;
//   3. resolve: the picture target's samples averaged into the target's
//      framebuffer;
//   4. overlay: whatever the caller draws over the finished picture.
// Each pass sets all the GL state it relies on at its start, whatever the
// last one left.
//
// The list of lights is kept from frame to frame, so that a steady frame
// allocates nothing.
class Frame
{
public:
    void run(Scene &scene, const Input &input, const FrameClock &clock);
    // Needs the GL context current and the shading program loaded; the
    // shadow map, where there is one, loaded too. Without one, the picture
    // has no shadows; without a picture target, its edges are not smoothed.
    void draw(Scene &scene, DiffuseShader &shader, const RenderTarget &target, ShadowMap *shadows = nullptr,
              PictureTarget *picture = nullptr, const std::function<void()> &overlay = {}) const;
    // The same passes for any tree, seen through the camera and lit by the
    // lights collected from it: what draw() runs for the yard.
    static void drawPasses(AbstractObject &root, const Camera &camera, const QVector<Light *> &lights,
                           DiffuseShader &shader, const RenderTarget &target, ShadowMap *shadows = nullptr,
                           PictureTarget *picture = nullptr, const std::function<void()> &overlay = {});

    // The lights of the last run, in pre-order.
    const QVector<Light *> &lights() const { return m_lights; }

private:
    QVector<Light *> m_lights;
};
