#pragma once

#include "render/Renderer.h"

#include <QVector>

class FrameClock;
struct Input;
class Light;
struct RenderTarget;
class Scene;

// One frame of the yard, written once: the view, the tests and the
// benchmarks all run their frames through it.
//
// run() is the scene graph's part of a frame, in the order the world relies
// on:
//   1. animate the tree with the player's input and the clock's frame time
//      (the world picks the camera, the crane moves, the compactor
//      advances);
//   2. updateWorldMatrix from the root down;
//   3. interact: the world may hand the car to the hook or the compactor;
//   4. updateWorldMatrix again, so that a change of parent shows in this
//      very frame;
//   5. collect the lights, in pre-order (the crane's headlight first).
// draw() then asks the renderer for the picture of the yard through its
// active camera with the lights just collected: the renderer's passes
// (shadow, colour, resolve, overlay) take it from there.
//
// The list of lights is kept from frame to frame, so that a steady frame
// allocates nothing.
class Frame
{
public:
    void run(Scene &scene, const Input &input, const FrameClock &clock);
    // Needs the GL context current and the renderer loaded in it.
    void draw(Scene &scene, Renderer &renderer, const RenderTarget &target,
              Renderer::Layers layers = Renderer::Layers::WithOverlay) const;
    // The still picture of the yard as the last draw() left it, one step
    // further refined (Renderer::refine).
    void refine(Scene &scene, Renderer &renderer, const RenderTarget &target,
                Renderer::Layers layers = Renderer::Layers::WithOverlay) const;

    // The lights of the last run, in pre-order.
    const QVector<Light *> &lights() const { return m_lights; }

private:
    QVector<Light *> m_lights;
};
