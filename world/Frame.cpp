#include "world/Frame.h"

#include "render/DiffuseShader.h"
#include "render/PictureTarget.h"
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

void Frame::draw(Scene &scene, DiffuseShader &shader, PictureTarget *picture) const
{
    if (picture)
        picture->begin();
    QOpenGLContext::currentContext()->functions()->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    shader.setFrameUniforms(*scene.activeCamera(), m_lights);
    scene.draw(shader);
    if (picture)
        picture->resolve();
}
