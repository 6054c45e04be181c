/*
 * Turns a scene graph into pictures: the tree's meshes are gathered into one list, those in view
 * are selected into another, and a job that refers to both goes through the passes in turn. The
 * passes share the renderer's resources by reference and hand results on through the job. render()
 * draws a moving picture and drops the still one, while refine() adds a sample to the still one or
 * shows it again. Measured frame costs come back through movingFrameDrawn() and motionEnded(), and
 * decide whether the next moving pictures are multisampled.
 */
#include "render/Renderer.h"

#include "scene/AbstractObject.h"
#include "scene/Camera.h"
#include "scene/SceneView.h"

#include <QCoreApplication>

// The order of the array is the order of running, and later passes read what earlier ones left in
// the job: the colour pass its shadow, the resolve pass its framebuffer. Each pass keeps a
// reference to m_resources, which must therefore stay declared before m_passes, to be built first
// and destroyed last.
Renderer::Renderer(int shadowMapSize)
    : m_shadowMapSize(shadowMapSize)
    , m_passes{std::make_unique<ShadowPass>(m_resources), std::make_unique<ColourPass>(m_resources),
               std::make_unique<ResolvePass>(m_resources), std::make_unique<AccumulatePass>(m_resources),
               std::make_unique<OverlayPass>(m_resources)}
{
}

Renderer::~Renderer() = default;

bool Renderer::load(const QString &fragmentShaderPath)
{
    if (!m_resources.shader.load(fragmentShaderPath) || !m_resources.quad.load())
        return false;
    m_resources.shadowMap = std::make_unique<ShadowMap>(m_shadowMapSize);
    // A shadow map that does not load is no failure of load(): the pointer goes null, and
    // applyQuality() then leaves shadows off.
    if (!m_resources.shadowMap->load())
        m_resources.shadowMap.reset();
    m_resources.still.load();
    m_loaded = true;
    applyQuality();
    return true;
}

// The shading program's own objects go with it; a renderer made again
// loads afresh.
void Renderer::releaseGL()
{
    m_resources.meshes.releaseGL();
    m_resources.quad.releaseGL();
    m_resources.picture.releaseGL();
    m_resources.still.releaseGL();
    m_resources.shadowMap.reset();
    m_resources.shader.releaseGL();
    m_loaded = false;
}

void Renderer::setQuality(const RenderQuality &quality)
{
    m_quality = quality;
    // Before load() the quality is only kept, so no context is needed; load() applies it.
    if (m_loaded)
        applyQuality();
}

void Renderer::applyQuality()
{
    m_resources.shadows = m_quality.shadows && m_resources.shadowMap;
    m_resources.refines = m_quality.antialiasing && m_resources.still.isLoaded();
    m_resources.coarseWhereSmall = m_quality.shadows || m_quality.antialiasing;
    // Samples drawn with the old quality must not be averaged with new ones.
    m_resources.still.discard();
    m_antialiasing = Antialiasing::forCurrentContext(m_quality.antialiasing);
    // The level falls back to reduced, so the call below sets the picture target to 0 samples,
    // even where m_antialiasing holds 8.
    m_moving.reset();
    applyMovingLevel();
}

void Renderer::applyMovingLevel()
{
    // Only records the choice; the GL buffers are made or freed at the picture target's next
    // begin().
    m_resources.picture.setAntialiasing(movingAntialiasing());
}

Antialiasing Renderer::movingAntialiasing() const
{
    return m_moving.level() == MovingQuality::Level::Full ? m_antialiasing : Antialiasing();
}

QString Renderer::describeMoving(const Antialiasing &antialiasing)
{
    if (!antialiasing.isOn())
        return antialiasing.describe();
    return QCoreApplication::translate("Renderer", "%1 while its frames keep within their time, else off")
        .arg(antialiasing.describe());
}

QString Renderer::describeStill(bool refines)
{
    if (!refines)
        return QCoreApplication::translate("Renderer", "as it moves");
    return QCoreApplication::translate("Renderer", "refined, %1 jittered samples a pixel")
        .arg(StillPicture::samplesPerPixel);
}

void Renderer::render(AbstractObject &root, const Camera &camera, const QVector<Light *> &lights,
                      const RenderTarget &target, Layers layers)
{
    m_resources.still.discard();
    gather(root, camera);
    const bool withOverlay = layers == Layers::WithOverlay;
    // The colour framebuffer starts as the target's own, so it is valid even before a pass sets
    // it.
    PictureJob job{m_seen, m_drawList, camera, lights, target, withOverlay, PictureKind::Moving, {}, target.framebuffer};
    run(job);
}

void Renderer::render(const SceneView &view, const RenderTarget &target, Layers layers)
{
    render(view.root, view.camera, view.lights, target, layers);
}

void Renderer::refine(const SceneView &view, const RenderTarget &target, Layers layers)
{
    refine(view.root, view.camera, view.lights, target, layers);
}

// The multisampled target is not needed while the yard stands still: it
// goes with the first sample, and the next motion makes it again, so that
// the two are never held at once.
void Renderer::refine(AbstractObject &root, const Camera &camera, const QVector<Light *> &lights,
                      const RenderTarget &target, Layers layers)
{
    StillPicture &still = m_resources.still;
    // Falls back to a moving picture where refining is off, or where no framebuffer can be had for
    // the next sample. A picture that is already whole skips beginSample(), as it takes no more
    // samples.
    if (!m_resources.refines || (!isRefined(target.size) && still.beginSample(target.size) == 0)) {
        render(root, camera, lights, target, layers);
        return;
    }
    if (!still.holdsSamplesFor(target.size))
        m_resources.picture.releaseGL();
    const PictureKind kind = isRefined(target.size) ? PictureKind::StillAsItStands : PictureKind::StillSample;
    gather(root, camera);
    PictureJob job{m_seen, m_drawList, camera, lights, target, layers == Layers::WithOverlay, kind, {}, target.framebuffer};
    run(job);
}

bool Renderer::isRefined(const QSize &size) const
{
    const StillPicture &still = m_resources.still;
    // True where refining is off, so a caller that refines until the picture is whole stops at
    // once. A still picture held for another size does not count as whole.
    return !m_resources.refines || (still.holdsSamplesFor(size) && still.isRefined());
}

void Renderer::gather(AbstractObject &root, const Camera &camera)
{
    m_drawList.clear();
    root.draw(m_drawList);
    if (!m_resources.viewCulling) {
        m_seen = m_drawList;
        return;
    }
    // Projection times the inverse of the camera's place in the world takes world points to clip
    // space. m_drawList itself stays whole, as the shadow pass takes its casters from it.
    m_cull.select(m_drawList, camera.projectionMatrix() * camera.worldMatrix().inverted(), m_seen);
}

void Renderer::run(PictureJob &job)
{
    // A pass that returns false does not stop the ones after it; the result is only recorded for
    // lastRun().
    for (std::size_t i = 0; i < passCount; ++i)
        m_lastRun[i] = m_passes[i]->run(job);
}

void Renderer::movingFrameDrawn(double costMs, double budgetMs)
{
    const MovingQuality::Level before = m_moving.level();
    m_moving.frameDrawn(costMs, budgetMs);
    // The picture target is told only when the level changed, and follows at its next begin(), so
    // the frame just measured is not affected.
    if (m_moving.level() != before)
        applyMovingLevel();
}

void Renderer::motionEnded(double budgetMs)
{
    const MovingQuality::Level before = m_moving.level();
    m_moving.motionEnded(budgetMs);
    if (m_moving.level() != before)
        applyMovingLevel();
}
