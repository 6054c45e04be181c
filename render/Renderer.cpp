#include "render/Renderer.h"

Renderer::Renderer(int shadowMapSize)
    : m_shadowMapSize(shadowMapSize)
    , m_passes{std::make_unique<ShadowPass>(m_resources), std::make_unique<ColourPass>(m_resources),
               std::make_unique<ResolvePass>(m_resources), std::make_unique<OverlayPass>(m_resources)}
{
}

Renderer::~Renderer() = default;

bool Renderer::load(const QString &fragmentShaderPath)
{
    if (!m_resources.shader.load(fragmentShaderPath))
        return false;
    m_resources.shadowMap = std::make_unique<ShadowMap>(m_shadowMapSize);
    if (!m_resources.shadowMap->load())
        m_resources.shadowMap.reset();
    m_loaded = true;
    applyQuality();
    return true;
}

// The shading program's own objects go with it; a renderer made again
// loads afresh.
void Renderer::releaseGL()
{
    m_resources.picture.releaseGL();
    m_resources.shadowMap.reset();
    m_resources.shader.releaseGL();
    m_loaded = false;
}

void Renderer::setQuality(const RenderQuality &quality)
{
    m_quality = quality;
    if (m_loaded)
        applyQuality();
}

void Renderer::applyQuality()
{
    m_resources.shadows = m_quality.shadows && m_resources.shadowMap;
    m_resources.picture.setAntialiasing(Antialiasing::forCurrentContext(m_quality.antialiasing));
}

void Renderer::render(AbstractObject &root, const Camera &camera, const QVector<Light *> &lights,
                      const RenderTarget &target, Layers layers)
{
    RenderFrame frame{root, camera, lights, target, layers == Layers::WithOverlay, {}, target.framebuffer};
    for (std::size_t i = 0; i < passCount; ++i)
        m_lastRun[i] = m_passes[i]->run(frame);
}
