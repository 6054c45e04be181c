#pragma once

#include "render/DiffuseShader.h"
#include "render/MeshDrawer.h"
#include "render/MovingQuality.h"
#include "render/PictureTarget.h"
#include "render/RenderPass.h"
#include "render/ScreenQuad.h"
#include "render/ShadowMap.h"
#include "render/StillPicture.h"

#include <memory>

class Overlay;

// What the renderer's passes draw with, owned by the renderer: the shading
// program, the meshes' buffers, the shadow map (none where this GL cannot
// have one), the picture target, the still picture, the screen quad and what
// goes over the picture.
struct RenderResources
{
    DiffuseShader shader;
    MeshDrawer meshes;
    std::unique_ptr<ShadowMap> shadowMap;
    PictureTarget picture;
    StillPicture still;
    ScreenQuad quad;
    Overlay *overlay = nullptr;
    // Whether the shadow pass draws, as the quality asks and the GL allows.
    bool shadows = false;
    // Whether a still picture is refined, as the quality asks and the GL
    // allows.
    bool refines = false;
    // Whether what the camera cannot show is left out: the meshes of the
    // colour pass, and the casters whose shadows cannot fall into view.
    bool viewCulling = true;
    // Whether a moving picture draws the shapes that are small in it from
    // their coarse triangles: not in the plain picture, without shadows and
    // smoothing, which draws every shape exactly.
    bool coarseWhereSmall = false;
};

// The renderer's passes, in the order it runs them. Small, and only ever
// used together, so they live side by side.

// With shadows on and a directional light among those the program takes:
// the casters' depth seen from the first such light, into the shadow map.
class ShadowPass final : public RenderPass
{
public:
    explicit ShadowPass(RenderResources &resources)
        : m_resources(resources)
    {
    }
    const char *name() const override { return "shadow"; }
    bool run(PictureJob &job) override;

private:
    RenderResources &m_resources;
};

// Every mesh through the camera, nearest in front, opaque, into the picture
// target's samples where it smooths the edges, or straight into the target;
// the shadowed light's term darkened where the shadow pass left a shadow.
class ColourPass final : public RenderPass
{
public:
    explicit ColourPass(RenderResources &resources)
        : m_resources(resources)
    {
    }
    const char *name() const override { return "colour"; }
    bool run(PictureJob &job) override;

private:
    RenderResources &m_resources;
};

// The picture target's samples averaged into the target, which is left
// bound either way.
class ResolvePass final : public RenderPass
{
public:
    explicit ResolvePass(RenderResources &resources)
        : m_resources(resources)
    {
    }
    const char *name() const override { return "resolve"; }
    bool run(PictureJob &job) override;

private:
    RenderResources &m_resources;
};

// A still picture's sample into its average, and the average so far into
// the target, which is left bound; for a still picture as it stands, only
// the latter.
class AccumulatePass final : public RenderPass
{
public:
    explicit AccumulatePass(RenderResources &resources)
        : m_resources(resources)
    {
    }
    const char *name() const override { return "accumulate"; }
    bool run(PictureJob &job) override;

private:
    RenderResources &m_resources;
};

// The overlay over the finished picture, in the target.
class OverlayPass final : public RenderPass
{
public:
    explicit OverlayPass(RenderResources &resources)
        : m_resources(resources)
    {
    }
    const char *name() const override { return "overlay"; }
    bool run(PictureJob &job) override;

private:
    RenderResources &m_resources;
};
