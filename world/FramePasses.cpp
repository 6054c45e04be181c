/*
 * Steps the yard by one frame in run(); view() then hands out the state that run left for drawing.
 */
#include "world/FramePasses.h"

#include "scene/Input.h"
#include "world/Scene.h"

void FramePasses::run(Scene &scene, const Input &input)
{
    // Comes first, so that animate reads this frame's time.
    m_clock.advance(input.frameMs);
    scene.animate(input, m_clock);
    scene.updateWorldMatrix();
    scene.interact();
    scene.updateWorldMatrix();
    m_lights.clear();
    scene.collectLights(m_lights);
}

SceneView FramePasses::view(Scene &scene) const
{
    return {scene, *scene.activeCamera(), m_lights};
}
