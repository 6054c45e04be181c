/*
 * Runs the steps of one picture over a shared frame and shared resources. The shadow step leaves
 * the light's index and the map's data in the frame; the colour step reads them and leaves the
 * framebuffer it drew into. Depending on the frame's kind, either the resolve or the accumulate
 * step then brings the picture into the target, and the overlay goes on top last. A step that the
 * kind rules out returns false at once.
 */
#include "render/RenderPasses.h"

#include "render/LightKind.h"
#include "render/Overlay.h"
#include "scene/AbstractObject.h"
#include "scene/Light.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QVector2D>

#include <algorithm>

namespace {

QOpenGLFunctions &gl()
{
    return *QOpenGLContext::currentContext()->functions();
}

} // namespace

// The map keeps its own state: it binds its framebuffer, sets its viewport
// and depth state, and draws only when a caster or the light moved. The pass
// has work only then; the colour pass reads the map either way.
bool ShadowPass::run(RenderFrame &frame)
{
    ShadowMap *map = m_resources.shadowMap.get();
    if (!m_resources.shadows || !map || frame.kind == PictureKind::StillAsItStands)
        return false;
    // The search stops at the lights the shading program takes, since the index found is handed to
    // that program.
    const int sun = firstDirectional(frame.lights, DiffuseShader::maxLights);
    // Read before render(), so that the comparison at the end tells a redrawn map from one that
    // still held.
    const int drawn = map->drawCount();
    if (sun < 0 || !map->render(frame.root, *frame.lights.at(sun)))
        return false;
    frame.shadow.light = sun;
    frame.shadow.toMap = map->toMap();
    frame.shadow.normalOffset = ShadowMap::normalOffsetTexels * map->texelSize();
    frame.shadow.reach = map->reach();
    return map->drawCount() != drawn;
}

bool ColourPass::run(RenderFrame &frame)
{
    if (frame.kind == PictureKind::StillAsItStands)
        return false;
    QOpenGLFunctions &f = gl();
    const QSize &size = frame.target.size;
    if (frame.kind == PictureKind::StillSample) {
        frame.colourFramebuffer = m_resources.still.beginSample(size);
        // A jitter of 0.25 pixels at a width of 800 becomes a shift of 0.000625. The max() below
        // keeps an empty size from dividing by 0.
        const QPointF jitter = StillPicture::jitter(m_resources.still.samples());
        // In normalized device coordinates a pixel is 2 / size wide.
        m_resources.shader.setJitter(QVector2D(float(2.0 * jitter.x() / std::max(1, size.width())),
                                               float(2.0 * jitter.y() / std::max(1, size.height()))));
    } else {
        frame.colourFramebuffer = m_resources.picture.begin(frame.target);
    }
    f.glBindFramebuffer(GL_FRAMEBUFFER, frame.colourFramebuffer);
    f.glViewport(0, 0, frame.target.size.width(), frame.target.size.height());
    f.glEnable(GL_DEPTH_TEST);
    f.glDepthFunc(GL_LESS);
    // glClear obeys the depth and colour masks, so both have to be open before the clear below.
    f.glDepthMask(GL_TRUE);
    f.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f.glDisable(GL_BLEND);
    f.glDisable(GL_CULL_FACE);
    f.glDisable(GL_POLYGON_OFFSET_FILL);
    const QColor &sky = frame.target.background;
    f.glClearColor(float(sky.redF()), float(sky.greenF()), float(sky.blueF()), float(sky.alphaF()));
    f.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The shadow pass sets an index of 0 or more only after it has found a map, so the map can be
    // used here without another test.
    const bool shadowed = frame.shadow.light >= 0;
    if (shadowed)
        m_resources.shadowMap->bind(DiffuseShader::shadowMapUnit);
    m_resources.shader.setFrameUniforms(frame.camera, frame.lights, frame.shadow);
    frame.root.draw(m_resources.shader);
    // Back to no shift, because a moving picture sets none of its own and would otherwise be drawn
    // with the last sample's.
    m_resources.shader.setJitter({});
    if (shadowed)
        m_resources.shadowMap->unbind(DiffuseShader::shadowMapUnit);
    return true;
}

bool ResolvePass::run(RenderFrame &frame)
{
    if (frame.kind != PictureKind::Moving)
        return false;
    // Equal names mean that the colour pass drew straight into the target and there is nothing to
    // average; resolve() is still called, to bind the target.
    const bool samples = frame.colourFramebuffer != frame.target.framebuffer;
    m_resources.picture.resolve(frame.target);
    return samples;
}

bool AccumulatePass::run(RenderFrame &frame)
{
    if (frame.kind == PictureKind::Moving)
        return false;
    // Added before showing, so that the picture shown includes the sample just drawn.
    if (frame.kind == PictureKind::StillSample)
        m_resources.still.addSample();
    m_resources.still.show(frame.target);
    return true;
}

bool OverlayPass::run(RenderFrame &frame)
{
    if (!frame.withOverlay || !m_resources.overlay)
        return false;
    // Set here because the resolve pass sets no viewport, and a still picture shown as it stands
    // skips the colour pass that would have.
    gl().glViewport(0, 0, frame.target.size.width(), frame.target.size.height());
    m_resources.overlay->drawOverlay(frame.target.size);
    return true;
}
