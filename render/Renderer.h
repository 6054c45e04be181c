#pragma once

#include "render/RenderPasses.h"
#include "scene/DrawList.h"
#include "scene/ViewCull.h"

#include <QString>
#include <QVector>
#include <array>
#include <memory>

class AbstractObject;
class Camera;
class Light;
class Overlay;
struct SceneView;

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

// Draws pictures of a scene graph: it owns the shading program, the meshes'
// buffers on the GPU, the shadow map, the picture target and the quality
// choice. For each picture it has the tree's draw pass gather the meshes,
// then runs its passes in order, each setting its own GL state:
//   1. shadow: with shadows on, where this GL has a shadow map, the
//      depth of the casters whose shadow may fall into the camera's view,
//      seen from the first directional light that the program takes, into
//      the map (again only when a caster or the light moved, or the
//      casters in question changed);
//   2. colour: the tree through the camera, lit by the lights, into the
//      picture target's samples where the edges are smoothed, or straight
//      into the target;
//   3. resolve: the samples averaged into the target, which is left bound;
//   4. accumulate: for a still picture, its new sample into its average and
//      the average into the target;
//   5. overlay: whatever goes over the finished picture, sharp.
//
// A picture is of one of two kinds. A moving one (render()) is drawn at the
// level that keeps moving frames within their budget: multisampled where
// that fits, by the frames' measured cost (movingFrameDrawn()), with one
// sample a pixel where it does not. Once the yard stands still, refine()
// draws the still picture one jittered sample at a time into an average of
// StillPicture::samplesPerPixel samples a pixel, showing it as it grows;
// once it is whole, refine() only shows it again, with the overlay as it
// now is. Any moving picture throws the still one away.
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
    // the interface of the program's own), the screen quad and, where this
    // GL can have one, the shadow map; then applies the quality. False when
    // the programs do not compile or link here.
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
    // The multisampling of a moving picture at the full level, as chosen
    // for this GL.
    const Antialiasing &antialiasing() const { return m_antialiasing; }
    // What moving pictures use now.
    MovingQuality::Level movingLevel() const { return m_moving.level(); }
    Antialiasing movingAntialiasing() const;
    // Whether still pictures are refined, as the quality asks and this GL
    // allows.
    bool refines() const { return m_resources.refines; }
    // What `mavle --gl-info` says of the moving picture, with the given
    // multisampling at the full level, and of the still picture.
    static QString describeMoving(const Antialiasing &antialiasing);
    static QString describeStill(bool refines);

    // Drawn over every picture with the overlay, until set again; not owned.
    void setOverlay(Overlay *overlay) { m_resources.overlay = overlay; }

    // One picture of the tree through the camera, lit by the lights (in the
    // order collected), into the target.
    void render(AbstractObject &root, const Camera &camera, const QVector<Light *> &lights,
                const RenderTarget &target, Layers layers = Layers::WithOverlay);
    void render(const SceneView &view, const RenderTarget &target, Layers layers = Layers::WithOverlay);
    // The still picture of the same, one step further refined where it is
    // not yet whole, into the target. Where still pictures are not refined,
    // a moving picture. The tree must look as it did for every sample so
    // far: whoever changed it draws a moving picture first.
    void refine(AbstractObject &root, const Camera &camera, const QVector<Light *> &lights,
                const RenderTarget &target, Layers layers = Layers::WithOverlay);
    void refine(const SceneView &view, const RenderTarget &target, Layers layers = Layers::WithOverlay);
    // Whether the still picture for a target of that size is whole: refine()
    // then draws nothing anew. Always where still pictures are not refined.
    bool isRefined(const QSize &size) const;
    // The samples in the still picture so far.
    int stillSamples() const { return m_resources.still.samples(); }

    // What a moving picture cost, from its start until the GL had finished
    // it, against the frame's budget, both in milliseconds: the level of the
    // next ones follows.
    void movingFrameDrawn(double costMs, double budgetMs);
    // The yard stands still after a motion (the first refining step).
    void motionEnded(double budgetMs);

    // The passes, in the order they run.
    static constexpr std::size_t passCount = 5;
    const std::array<std::unique_ptr<RenderPass>, passCount> &passes() const { return m_passes; }
    // Which passes had something to do in the last picture.
    const std::array<bool, passCount> &lastRun() const { return m_lastRun; }

    DiffuseShader &shader() { return m_resources.shader; }
    // What draws the meshes, with their geometry on the GPU: one buffer set
    // per shape drawn.
    MeshDrawer &meshDrawer() { return m_resources.meshes; }
    // What goes over pictures and into still ones.
    ScreenQuad &screenQuad() { return m_resources.quad; }
    // Null before load() and where this GL cannot have one.
    ShadowMap *shadowMap() { return m_resources.shadowMap.get(); }

    // Whether the meshes that the camera cannot show are left out of the
    // colour pass, and the casters whose shadows cannot fall into its view
    // out of the shadow pass: on unless told otherwise. Off, every mesh is
    // drawn, and the picture is the same.
    void setViewCulling(bool culls) { m_resources.viewCulling = culls; }
    bool viewCulling() const { return m_resources.viewCulling; }
    // Of the last picture, every mesh of the tree and those the colour pass
    // drew.
    const DrawList &lastGathered() const { return m_drawList; }
    const DrawList &lastDrawn() const { return m_seen; }

private:
    void applyQuality();
    void applyMovingLevel();
    // The tree's meshes, and those of them that the camera may show.
    void gather(AbstractObject &root, const Camera &camera);
    void run(PictureJob &job);

    int m_shadowMapSize;
    bool m_loaded = false;
    RenderQuality m_quality;
    Antialiasing m_antialiasing;
    MovingQuality m_moving;
    RenderResources m_resources;
    std::array<std::unique_ptr<RenderPass>, passCount> m_passes;
    std::array<bool, passCount> m_lastRun{};
    // What the tree's draw pass gathered for the last picture, and what of
    // it the camera may show.
    DrawList m_drawList;
    DrawList m_seen;
    ViewCull m_cull;
};
