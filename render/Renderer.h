#pragma once

#include "render/RenderPasses.h"

#include <QString>
#include <QVector>
#include <array>
#include <memory>

class AbstractObject;
class Camera;
class Light;
class Overlay;

// What the player asks of the picture; the renderer gives what this GL can
// do of it.
struct RenderQuality
{
    // The machines' shadows from the first directional light.
    bool shadows = true;
    // Smooth edges, with as many samples as suit the GL.
    bool antialiasing = true;

    bool operator==(const RenderQuality &other) const
    {
        return shadows == other.shadows && antialiasing == other.antialiasing;
    }
};

// Draws pictures of a scene graph: it owns the shading program, the shadow
// map, the picture target and the quality choice, and runs its passes in
// order, each setting its own GL state:
//   1. shadow: with shadows on, where this GL has a shadow map, the
//      casters' depth seen from the first directional light that the
//      program takes, into the map (again only when a caster or the light
//      moved);
//   2. colour: the tree through the camera, lit by the lights, into the
//      picture target's samples where the edges are smoothed, or straight
//      into the target;
//   3. resolve: the samples averaged into the target, which is left bound;
//   4. overlay: whatever goes over the finished picture, sharp.
//
// Everything but the constructor, setOverlay() and setQuality() before
// load() needs the GL context current, the one load() ran in; so does the destructor once load() has
// run, unless releaseGL() came first. A picture allocates nothing.
class Renderer
{
public:
    // Whether the overlay goes over a picture: not over a saved one.
    enum class Layers {
        YardOnly,
        WithOverlay
    };

    explicit Renderer(int shadowMapSize = ShadowMap::defaultSize);
    ~Renderer();

    Renderer(const Renderer &) = delete;
    Renderer &operator=(const Renderer &) = delete;

    // Loads the shading program (with the given fragment shader, which has
    // the interface of the program's own) and, where this GL can have one,
    // the shadow map; then applies the quality. False when the program
    // does not compile or link here.
    bool load(const QString &fragmentShaderPath = QStringLiteral(":/Shaders/Diffuse.fs"));
    bool isLoaded() const { return m_loaded; }
    // Frees every GL object, with the context current.
    void releaseGL();

    // Takes effect at load(), or at once once loaded, with the context
    // current then.
    void setQuality(const RenderQuality &quality);
    const RenderQuality &quality() const { return m_quality; }
    // What the pictures get of the quality here.
    bool drawsShadows() const { return m_resources.shadows; }
    const Antialiasing &antialiasing() const { return m_resources.picture.antialiasing(); }

    // Drawn over every picture with the overlay, until set again; not owned.
    void setOverlay(Overlay *overlay) { m_resources.overlay = overlay; }

    // One picture of the tree through the camera, lit by the lights (in the
    // order collected), into the target.
    void render(AbstractObject &root, const Camera &camera, const QVector<Light *> &lights,
                const RenderTarget &target, Layers layers = Layers::WithOverlay);

    // The passes, in the order they run.
    static constexpr std::size_t passCount = 4;
    const std::array<std::unique_ptr<RenderPass>, passCount> &passes() const { return m_passes; }
    // Which passes had something to do in the last picture.
    const std::array<bool, passCount> &lastRun() const { return m_lastRun; }

    DiffuseShader &shader() { return m_resources.shader; }
    // Null before load() and where this GL cannot have one.
    ShadowMap *shadowMap() { return m_resources.shadowMap.get(); }

private:
    void applyQuality();

    int m_shadowMapSize;
    bool m_loaded = false;
    RenderQuality m_quality;
    RenderResources m_resources;
    std::array<std::unique_ptr<RenderPass>, passCount> m_passes;
    std::array<bool, passCount> m_lastRun{};
};
