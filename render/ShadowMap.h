#pragma once

#include "render/DepthShader.h"
#include "scene/DrawList.h"

#include <QMatrix4x4>
#include <QRectF>
#include <vector>

class Light;
class MeshDrawer;

// The shadow of the directional light: a depth texture that holds, for each
// texel of the light's view, how near to the light the nearest caster is.
//
// The light's view is an orthographic box fitted to the casters, not to the
// whole ground: across the light, each side is the casters' extent with a
// margin, rounded up to 8 times a power of two, and its corner
// is put on a whole texel, so that while the casters keep within the box
// every texel stays where it was in the world and no shadow's edge swims as
// the crane moves. Along the light, the box reaches from the casters to the
// ground under them, which is all that their shadows fall on. The ground
// itself casts nothing: nothing lies under it.
//
// The map is drawn again only when a caster or the light has moved since it
// was last drawn, or, for a camera's view, the casters whose shadows may
// fall into it are others than before. Everything but the constructor needs the GL context
// current, the one the map is loaded in; the destructor too, once load()
// has run.
class ShadowMap
{
public:
    // Texels on a side.
    static constexpr int defaultSize = 1024;

    explicit ShadowMap(int size = defaultSize);
    ~ShadowMap();

    ShadowMap(const ShadowMap &) = delete;
    ShadowMap &operator=(const ShadowMap &) = delete;

    // Makes the texture, its framebuffer and the depth program; false when
    // this GL cannot have them.
    bool load();
    bool isLoaded() const { return m_framebuffer != 0; }
    int size() const { return m_size; }

    // The shadow pass: fits the light's box to the casters among the meshes
    // and, unless nothing moved, draws their depth into the map with the
    // drawer, with the state it needs set here. False when nothing casts a
    // shadow: the map then holds nothing to look up.
    //
    // Given the camera's view and projection, only the casters whose shadow
    // may fall into its view are drawn: those where the box of the caster,
    // stretched along the light down to the ground, meets the view. The map
    // is drawn again when that choice changes, and the box stays fitted to
    // every caster, so that the texels stay where they are in the world.
    bool render(const DrawList &meshes, const Light &light, MeshDrawer &drawer,
                const QMatrix4x4 *seenThrough = nullptr);
    // The casters drawn into the map when it was last drawn.
    const DrawList &lastDrawn() const { return m_casting; }
    // As of the last render: from world space to the map's texture
    // coordinates and depth, each from 0 to 1; and the light's view and
    // projection alone.
    const QMatrix4x4 &toMap() const { return m_toMap; }
    const QMatrix4x4 &lightMatrix() const { return m_lightMatrix; }
    // Where in the map's texture coordinates (x and y) a lookup can meet a
    // caster: the casters' extent across the light, widened by the texel
    // that the filter reads beside the point and by the normal offset.
    // Beyond it every texel a lookup reads is empty and all is lit.
    const QRectF &reach() const { return m_reach; }
    // The larger side of a texel, in world units.
    float texelSize() const { return m_texelSize; }
    // How many times the map has been drawn.
    int drawCount() const { return m_drawCount; }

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

private:
    // Fits the box and picks the casters to draw; false when nothing casts.
    bool fit(const DrawList &meshes, const Light &light, const QMatrix4x4 *seenThrough);

    int m_size;
    unsigned int m_texture = 0;
    unsigned int m_framebuffer = 0;
    DepthShader m_depth;
    QMatrix4x4 m_lightMatrix;
    QMatrix4x4 m_toMap;
    float m_texelSize = 0.0f;
    QRectF m_reach;
    // What the map was drawn from (the light's matrix, then every caster's
    // world matrix and index count), and what the latest fit found, kept
    // from frame to frame so that a steady frame allocates nothing.
    std::vector<float> m_drawn;
    std::vector<float> m_now;
    // The casters that the latest fit picked, and those last drawn.
    DrawList m_picked;
    DrawList m_casting;
    bool m_hasDrawn = false;
    int m_drawCount = 0;
};
