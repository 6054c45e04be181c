/*
 * Steps the scene and keeps the lights that drawing and refining then share.
 */
#include "world/Frame.h"

#include "world/Scene.h"

void Frame::run(Scene &scene, const Input &input, const FrameClock &clock)
{
    scene.animate(input, clock);
    scene.updateWorldMatrix();
    scene.interact();
    scene.updateWorldMatrix();
    // Emptied first, so that no light of the previous run lingers.
    m_lights.clear();
    scene.collectLights(m_lights);
}

void Frame::draw(Scene &scene, Renderer &renderer, const RenderTarget &target, Renderer::Layers layers) const
{
    // The camera is looked up at draw time, the lights are those of the last run.
    renderer.render(scene, *scene.activeCamera(), m_lights, target, layers);
}

void Frame::refine(Scene &scene, Renderer &renderer, const RenderTarget &target, Renderer::Layers layers) const
{
    renderer.refine(scene, *scene.activeCamera(), m_lights, target, layers);
}
