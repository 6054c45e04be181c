#include "world/Frame.h"

#include "render/DiffuseShader.h"
#include "world/Scene.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

void Frame::run(Scene &scene, const Input &input, const FrameClock &clock)
{
    scene.animate(input, clock);
    scene.updateWorldMatrix();
    scene.interact();
    scene.updateWorldMatrix();
    m_lights.clear();
    scene.collectLights(m_lights);
}

void Frame::draw(Scene &scene, DiffuseShader &shader) const
{
    QOpenGLFunctions &gl = *QOpenGLContext::currentContext()->functions();
    // Whatever was drawn over the last picture (the help) set its own state.
    gl.glEnable(GL_DEPTH_TEST);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    shader.setFrameUniforms(*scene.activeCamera(), m_lights);
    scene.draw(shader);
}
