#pragma once

#include "render/DepthShader.h"
#include "render/DiffuseShader.h"
#include "scene/DrawList.h"

#include <QMatrix4x4>
#include <QRect>
#include <QRectF>
#include <array>
#include <vector>

class Camera;
class Light;
class MeshDrawer;

// The shadow of the directional light: a depth texture that holds, for each
// texel of the light's view, how near to the light the nearest caster is.
//
// Seen through a camera, the map holds four cascades side by side, two by
// two, each an orthographic box of the light's view around one slice of the
// camera's view by depth. The slices share out the depths where the
// casters' shadows lie in the view, rounded out to powers of a step, as the
// practical scheme has it (mostly in even steps of ratio, so that near
// slices are short), and each box across the light is the square around
// the sphere that holds its slice: its size depends on the camera's
// projection and the slices' depths alone, and its corner is put on a
// whole texel, so that while those hold every texel stays where it was in
// the world and no shadow's edge swims as the crane or the camera moves. A
// fragment looks its shadow up in the first cascade whose slice reaches
// past its depth; what lies beyond the last slice, where no shadow falls, is
// lit. Along the light, every box reaches from the nearest caster to the
// ground under the farthest, so that a caster outside a slice but between
// it and the light still casts into it. A cascade draws only the casters
// whose hull, from the caster down along the light to the ground, reaches
// into its slice's depths: a crane moving near the camera leaves the far
// cascades, and the cars they hold, as they were. The ground itself casts
// nothing: nothing lies under it.
//
// Without a camera, the first cascade alone holds every caster: its side
// is their extent with a margin, rounded up to 8 times a power of two, and
// its corner on a whole texel.
//
// The map is drawn again only when a caster or the light has moved since it
// was last drawn, a cascade's box has moved by a texel or more, or, for a
// camera's view, the casters whose shadows may fall into it are others than
// before. A cascade drawn again clears only the texels that its casters
// reached when it was last drawn: the rest of its part is clear already,
// and on a software renderer the clear costs more than the drawing.
// Everything but the constructor needs the GL context current, the
// one the map is loaded in; the destructor too, once load() has run.
class ShadowMap
{
public:
    static constexpr int cascadeCount = DiffuseShader::cascadeCount;
    // Texels on a side of each cascade; the texture holds two by two.
    static constexpr int defaultSize = 2048;

    explicit ShadowMap(int size = defaultSize);
    ~ShadowMap();

    ShadowMap(const ShadowMap &) = delete;
    ShadowMap &operator=(const ShadowMap &) = delete;

    // Makes the texture, its framebuffer and the depth program; false when
    // this GL cannot have them.
    bool load();
    bool isLoaded() const { return m_framebuffer != 0; }
    // Texels on a side of a cascade, and of the whole texture.
    int size() const { return m_size; }
    int textureSize() const { return 2 * m_size; }

    // The shadow pass: fits the cascades to the camera's view (or the first
    // to the casters, without a camera) and, unless nothing moved, draws the
    // casters' depth into each cascade that they reach with the drawer, with
    // the state it needs set here. False when nothing casts a shadow: the
    // map then holds nothing to look up.
    //
    // With cull, only the casters whose shadow may fall into the camera's
    // view are drawn: those where the box of the caster, stretched along
    // the light down to the ground, meets the view. The map is drawn again
    // when that choice changes.
    bool render(const DrawList &meshes, const Light &light, MeshDrawer &drawer, const Camera *camera = nullptr,
                bool cull = true);
    // The casters drawn into the map when it was last drawn.
    const DrawList &lastDrawn() const { return m_casting; }

    // As of the last render, the cascades in use (1 without a camera, else
    // cascadeCount), and for each: from world space to the texture's
    // coordinates and depth, each from 0 to 1; the light's view and the
    // cascade's projection alone; the depth in the camera's view where its
    // slice ends (the first whose end lies beyond a depth holds it); and
    // the side of its texels, in world units.
    int cascades() const { return m_cascades; }
    const QMatrix4x4 &toMap(int cascade) const { return m_cascade[std::size_t(cascade)].toMap; }
    const QMatrix4x4 &lightMatrix(int cascade) const { return m_cascade[std::size_t(cascade)].lightMatrix; }
    float cascadeEnd(int cascade) const { return m_cascade[std::size_t(cascade)].end; }
    float texelSize(int cascade) const { return m_cascade[std::size_t(cascade)].texel; }
    // The cascade that a point at this depth in the camera's view looks its
    // shadow up in; cascades() beyond the last.
    int cascadeAt(float depth) const;
    // The largest texel side of the cascades in use.
    float texelSize() const { return m_texelSize; }

    // Where a lookup can meet a caster: the points of the world that
    // toMap() takes into reach() in x and y. The casters' extent across the
    // light, widened by the texel that the filter reads beside the point and
    // by the normal offset of the coarsest cascade. Beyond it every texel a
    // lookup reads is empty and all is lit.
    const QMatrix4x4 &toMap() const { return m_toFootprint; }
    const QRectF &reach() const { return m_reach; }

    // What the colour pass needs to look the shadow of the light up, as of
    // the last render, the light being the given one among the pass's.
    DiffuseShader::Shadow shadow(int light) const;

    // How many times the map has been drawn (any of its cascades), and
    // how many times each cascade.
    int drawCount() const { return m_drawCount; }
    int drawCount(int cascade) const { return m_cascade[std::size_t(cascade)].draws; }

    // Binds the map's texture to the texture unit, for the colour pass to
    // read; unbind() leaves the unit empty again. Both leave unit 0 active.
    void bind(int unit) const;
    void unbind(int unit) const;

    // The depth offset of the casters in the map, the steeper their face to
    // the light the larger, so that a lit face never finds itself behind
    // its own depth. Small, so that a shadow starts where its caster stands.
    static constexpr float slopeOffset = 2.0f;
    static constexpr float constantOffset = 4.0f;
    // How far out along its normal a fragment looks its shadow up, in
    // texels, at a grazing angle to the light: what the depth offset does
    // not reach on a curved surface near where it turns from the light.
    static constexpr float normalOffsetTexels = 1.5f;

    // Where a caster's shadow may fall: its extent across the light (in the
    // light's view) and, seen through a camera, the depths in the camera's
    // view of the hull of the caster and its shadow on the ground.
    struct Reach
    {
        float left;
        float bottom;
        float right;
        float top;
        float nearest;
        float farthest;
    };

private:
    struct Cascade
    {
        QMatrix4x4 lightMatrix;
        QMatrix4x4 toMap;
        float end = 0.0f;
        float texel = 0.0f;
        // The box across the light, in the light's view.
        float left = 0.0f;
        float bottom = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        // The casters that reach into the box and the slice, of those
        // picked.
        DrawList casters;
        // What the cascade was last drawn from (its light matrix, then each
        // of its casters' world matrix and index count) and what the latest
        // fit found, kept from frame to frame so that a steady frame
        // allocates nothing; whether the two differ.
        std::vector<float> drawn;
        std::vector<float> now;
        bool hasDrawn = false;
        bool changed = false;
        int draws = 0;
        // The casters' extent across the light, in the light's view, and
        // the texels of the texture that the last drawing may have written.
        QRectF reach;
        QRect written;
    };

    // Fits the boxes and picks the casters to draw; false when nothing
    // casts.
    bool fit(const DrawList &meshes, const Light &light, const Camera *camera, bool cull);
    // Fits the cascades to the camera's view, where the casters' shadows lie
    // from nearestShadow to farthestShadow ahead, each box reaching along
    // the light from nearest to farthest.
    void fitToView(const Camera &camera, const QMatrix4x4 &lightView, float nearestShadow, float farthestShadow,
                   float nearest, float farthest);
    // Sets the cascade's matrices from its box, for its part of the texture.
    static void setBox(Cascade &cascade, const QMatrix4x4 &lightView, float nearest, float farthest, int tile);

    int m_size;
    unsigned int m_texture = 0;
    unsigned int m_framebuffer = 0;
    DepthShader m_depth;
    std::array<Cascade, cascadeCount> m_cascade;
    int m_cascades = 0;
    QMatrix4x4 m_toFootprint;
    float m_texelSize = 0.0f;
    QRectF m_reach;
    // The casters that the latest fit picked, with where their shadows may
    // fall, and those last drawn.
    DrawList m_picked;
    std::vector<Reach> m_extents;
    DrawList m_casting;
    int m_drawCount = 0;
};
