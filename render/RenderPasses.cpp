#include "render/RenderPasses.h"

#include "render/GLObjects.h"
#include "scene/LightKind.h"
#include "render/Overlay.h"
#include "scene/Camera.h"
#include "scene/Light.h"

#include <QVector2D>

#include <algorithm>

// The map keeps its own state: it binds its framebuffer, sets its viewport
// and depth state, and draws only when a caster or the light moved, or the
// camera's view takes other casters' shadows. The pass has work only then;
// the colour pass reads the map either way.
bool ShadowPass::run(PictureJob &job)
{
    ShadowMap *map = m_resources.shadowMap.get();
    if (!m_resources.shadows || !map || job.kind == PictureKind::StillAsItStands)
        return false;
    const int sun = firstDirectional(job.lights, DiffuseShader::maxLights);
    const int drawn = map->drawCount();
    if (sun < 0
        || !map->render(job.casters, *job.lights.at(sun), m_resources.meshes, &job.camera, m_resources.viewCulling))
        return false;
    job.shadow = map->shadow(sun);
    return map->drawCount() != drawn;
}

bool ColourPass::run(PictureJob &job)
{
    if (job.kind == PictureKind::StillAsItStands)
        return false;
    QOpenGLExtraFunctions &f = gl();
    const QSize &size = job.target.size;
    if (job.kind == PictureKind::StillSample) {
        job.colourFramebuffer = m_resources.still.beginSample(size);
        const QPointF jitter = StillPicture::jitter(m_resources.still.samples());
        // In normalized device coordinates a pixel is 2 / size wide.
        m_resources.shader.setJitter(QVector2D(float(2.0 * jitter.x() / std::max(1, size.width())),
                                               float(2.0 * jitter.y() / std::max(1, size.height()))));
    } else {
        job.colourFramebuffer = m_resources.picture.begin(job.target);
    }
    f.glBindFramebuffer(GL_FRAMEBUFFER, job.colourFramebuffer);
    f.glViewport(0, 0, job.target.size.width(), job.target.size.height());
    f.glEnable(GL_DEPTH_TEST);
    f.glDepthFunc(GL_LESS);
    f.glDepthMask(GL_TRUE);
    f.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f.glDisable(GL_BLEND);
    f.glDisable(GL_CULL_FACE);
    f.glDisable(GL_POLYGON_OFFSET_FILL);
    const QColor &sky = job.target.background;
    f.glClearColor(float(sky.redF()), float(sky.greenF()), float(sky.blueF()), float(sky.alphaF()));
    f.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const bool shadowed = job.shadow.light >= 0;
    if (shadowed)
        m_resources.shadowMap->bind(DiffuseShader::shadowMapUnit);
    m_resources.shader.setFrameUniforms(job.camera, job.lights, job.shadow);
    // A moving picture draws the shapes that are small in it coarse, where
    // no edge moves by more than half a pixel; a still one, and the plain
    // picture, draw them exactly.
    const DetailLimit detail = job.kind == PictureKind::Moving && m_resources.coarseWhereSmall
                                   ? DetailLimit(job.camera.projectionMatrix() * job.camera.worldMatrix().inverted(),
                                                 size)
                                   : DetailLimit();
    m_resources.meshes.draw(job.meshes, m_resources.shader, detail);
    m_resources.shader.setJitter({});
    if (shadowed)
        m_resources.shadowMap->unbind(DiffuseShader::shadowMapUnit);
    return true;
}

bool ResolvePass::run(PictureJob &job)
{
    if (job.kind != PictureKind::Moving)
        return false;
    const bool samples = job.colourFramebuffer != job.target.framebuffer;
    m_resources.picture.resolve(job.target);
    return samples;
}

bool AccumulatePass::run(PictureJob &job)
{
    if (job.kind == PictureKind::Moving)
        return false;
    if (job.kind == PictureKind::StillSample)
        m_resources.still.addSample(m_resources.quad);
    m_resources.still.show(job.target);
    return true;
}

bool OverlayPass::run(PictureJob &job)
{
    if (!job.withOverlay || !m_resources.overlay)
        return false;
    gl().glViewport(0, 0, job.target.size.width(), job.target.size.height());
    m_resources.overlay->drawOverlay(job.target.size, m_resources.quad);
    return true;
}
