#include "world/Frame.h"

#include "render/DiffuseShader.h"
#include "render/LightKind.h"
#include "render/PictureTarget.h"
#include "render/RenderTarget.h"
#include "render/ShadowMap.h"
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

void Frame::draw(Scene &scene, DiffuseShader &shader, const RenderTarget &target, ShadowMap *shadows,
                 PictureTarget *picture, const std::function<void()> &overlay) const
{
    drawPasses(scene, *scene.activeCamera(), m_lights, shader, target, shadows, picture, overlay);
}

void Frame::drawPasses(AbstractObject &root, const Camera &camera, const QVector<Light *> &lights,
                       DiffuseShader &shader, const RenderTarget &target, ShadowMap *shadows,
                       PictureTarget *picture, const std::function<void()> &overlay)
{
    QOpenGLFunctions &gl = *QOpenGLContext::currentContext()->functions();

    // Shadow pass.
    DiffuseShader::Shadow shadow;
    if (shadows) {
        const int sun = firstDirectional(lights, DiffuseShader::maxLights);
        if (sun >= 0 && shadows->render(root, *lights.at(sun))) {
            shadow.light = sun;
            shadow.toMap = shadows->toMap();
            shadow.normalOffset = ShadowMap::normalOffsetTexels * shadows->texelSize();
        }
    }

    // Colour pass: every face of every mesh, nearest in front, opaque.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, picture ? picture->begin(target) : target.framebuffer);
    gl.glViewport(0, 0, target.size.width(), target.size.height());
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_LESS);
    gl.glDepthMask(GL_TRUE);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_CULL_FACE);
    gl.glDisable(GL_POLYGON_OFFSET_FILL);
    const QColor &sky = target.background;
    gl.glClearColor(float(sky.redF()), float(sky.greenF()), float(sky.blueF()), float(sky.alphaF()));
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (shadow.light >= 0)
        shadows->bind(DiffuseShader::shadowMapUnit);
    shader.setFrameUniforms(camera, lights, shadow);
    root.draw(shader);
    if (shadow.light >= 0)
        shadows->unbind(DiffuseShader::shadowMapUnit);

    // Resolve: the picture into the target, which is left bound.
    if (picture)
        picture->resolve(target);

    // Overlay, over the finished picture.
    if (overlay)
        overlay();
}
