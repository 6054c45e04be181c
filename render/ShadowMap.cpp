#include "render/ShadowMap.h"

#include "render/GLObjects.h"
#include "render/MeshDrawer.h"
#include "scene/DrawList.h"
#include "scene/Light.h"
#include "scene/Mesh.h"
#include "scene/Camera.h"
#include "scene/ViewCull.h"

#include <QVector3D>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// The smallest side of the light's box across the light, in the yard's
// units; larger boxes double it.
constexpr float smallestSide = 8.0f;
// Room around the casters, across the light and along it.
constexpr float sideMargin = 0.25f;
constexpr float depthMargin = 0.5f;
// A light this close to level throws shadows too long to follow down to the
// ground; the box then ends behind the casters.
constexpr float levelLight = 0.05f;
// Beyond the normal offset, how many texels past the casters' extent a lookup
// may still read one of theirs: one for the filter's neighbour, one to spare
// for rounding.
constexpr float reachTexels = 2.0f;
// The cascades' slices of the view share out the depths where the casters'
// shadows lie, from the nearest to the farthest, each rounded out to a
// power of splitStep, so that the slices keep their depths, and the boxes
// their size, while the casters and the camera move within a step; a view
// has the same boxes however it was come to. The slices' ends grow
// in even steps of ratio, weighted evenRatio against even steps of
// distance (the practical scheme). Nearer than splitsFrom, a view shows
// little ground; the first slice takes it in all the same.
constexpr float splitStep = 1.41421356f;
constexpr float splitsFrom = 2.0f;
constexpr float evenRatio = 0.9f;
// Texels at each side of a cascade's box beyond the sphere of its slice:
// the filter's neighbour and the normal offset of a lookup at the sphere's
// edge stay inside the cascade's own part of the texture.
constexpr int guardTexels = 4;
// The end of the only cascade without a camera: every depth.
constexpr float everywhere = std::numeric_limits<float>::max();

struct Bounds
{
    QVector3D low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::max()};
    QVector3D high{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                   -std::numeric_limits<float>::max()};
    // Along the light, the farthest that a caster's shadow reaches down to
    // the ground.
    float deepest = -std::numeric_limits<float>::max();

    bool isEmpty() const { return low.x() > high.x(); }
    void add(const QVector3D &p)
    {
        low = QVector3D(std::min(low.x(), p.x()), std::min(low.y(), p.y()), std::min(low.z(), p.z()));
        high = QVector3D(std::max(high.x(), p.x()), std::max(high.y(), p.y()), std::max(high.z(), p.z()));
    }
};

// How far ahead in the camera's view the casters' shadows lie, at the least
// and at the most.
struct Depths
{
    float nearest = std::numeric_limits<float>::max();
    float farthest = -std::numeric_limits<float>::max();
};

// The power of splitStep at or below a depth, and at or above it.
float stepBelow(float depth)
{
    return std::pow(splitStep, std::floor(std::log(depth) / std::log(splitStep)));
}

float stepAbove(float depth)
{
    return std::pow(splitStep, std::ceil(std::log(depth) / std::log(splitStep)));
}

void append(std::vector<float> &values, const QMatrix4x4 &matrix)
{
    const float *data = matrix.constData();
    values.insert(values.end(), data, data + 16);
}

// Every shape fills at most the cube from -1 to 1 on each axis of its own
// coordinates. With a view to draw for, each caster's corners and where
// they throw their shadow on the ground make the hull of its shadow; a
// caster whose hull misses the view is left out when culled. Where the
// picked casters' shadows may fall goes beside them (their extents across
// the light, their hulls' depths in the view), and the depths in the view
// of the hulls that meet it into depths.
void addCasters(const DrawList &meshes, const QMatrix4x4 &lightView, const QVector3D &along, Bounds &bounds,
                const QMatrix4x4 *seenThrough, DrawList &picked, std::vector<ShadowMap::Reach> &extents,
                const QMatrix4x4 *toView, bool cull, Depths &depths)
{
    picked.clear();
    extents.clear();
    // Under a light this close to level a shadow reaches too far to follow.
    const bool followsShadows = seenThrough && along.y() < -levelLight;
    for (const Mesh *mesh : meshes) {
        if (!mesh->castsShadow() || mesh->indexCount() == 0)
            continue;
        std::array<QVector3D, 16> hull;
        Bounds own;
        for (int corner = 0; corner < 8; ++corner) {
            const QVector3D local(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f);
            const QVector3D world = mesh->worldMatrix().map(local);
            const QVector3D seen = lightView.map(world);
            bounds.add(seen);
            own.add(seen);
            // The view looks down -z: the distance along the light is -z.
            const float distance = -seen.z();
            if (along.y() < -levelLight && world.y() > 0.0f)
                bounds.deepest = std::max(bounds.deepest, distance + world.y() / -along.y());
            hull[std::size_t(corner)] = world;
            hull[std::size_t(corner) + 8] = world + along * (std::max(world.y(), 0.0f) / std::max(-along.y(), levelLight));
        }
        const bool casts = !followsShadows || ViewCull::mayShow(hull.data(), int(hull.size()), *seenThrough);
        // Where in depth the hull lies, for the slices it may cast into:
        // under a level light, or unculled, every slice.
        float nearestReach = -std::numeric_limits<float>::max();
        float farthestReach = std::numeric_limits<float>::max();
        if (casts && toView && seenThrough) {
            float nearestHull = std::numeric_limits<float>::max();
            float farthestHull = -std::numeric_limits<float>::max();
            for (const QVector3D &p : hull) {
                const float depth = -toView->map(p).z();
                nearestHull = std::min(nearestHull, depth);
                farthestHull = std::max(farthestHull, depth);
            }
            depths.nearest = std::min(depths.nearest, nearestHull);
            depths.farthest = std::max(depths.farthest, farthestHull);
            if (followsShadows && cull) {
                nearestReach = nearestHull;
                farthestReach = farthestHull;
            }
        }
        if (casts || !cull) {
            picked.add(*mesh);
            extents.push_back({own.low.x(), own.low.y(), own.high.x(), own.high.y(), nearestReach, farthestReach});
        }
    }
}

// The side of the box that holds an extent: a power of two times the
// smallest side.
float sideFor(float extent)
{
    float side = smallestSide;
    while (side < extent)
        side *= 2.0f;
    return side;
}

} // namespace

ShadowMap::ShadowMap(int size)
    : m_size(size)
{
}

ShadowMap::~ShadowMap()
{
    if (QOpenGLContext::currentContext()) {
        globjects::deleteFramebuffers({&m_framebuffer});
        globjects::deleteTextures({&m_texture});
    }
}

bool ShadowMap::load()
{
    if (!m_depth.load())
        return false;
    QOpenGLExtraFunctions &f = gl();
    GLint previous = 0;
    f.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    // 16 bits tell depths apart to a millimetre over the box's depth, and
    // a software renderer reads half the memory of 24 bits per lookup. A
    // lookup compares the fragment's depth with the four texels around it
    // and blends the answers; beyond the map's edge, whose texels no caster
    // ever reaches, everything is lit.
    m_texture = globjects::makeTexture(GL_DEPTH_COMPONENT16, textureSize(), textureSize(), GL_DEPTH_COMPONENT,
                                       GL_UNSIGNED_SHORT, GL_LINEAR);
    f.glBindTexture(GL_TEXTURE_2D, m_texture);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    f.glBindTexture(GL_TEXTURE_2D, 0);

    GLenum status = 0;
    m_framebuffer = globjects::makeFramebuffer({{GL_DEPTH_ATTACHMENT, m_texture}}, status);
    f.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        globjects::deleteFramebuffers({&m_framebuffer});
        globjects::deleteTextures({&m_texture});
        return false;
    }
    return true;
}

bool ShadowMap::fit(const DrawList &meshes, const Light &light, const Camera *camera, bool cull)
{
    const QVector4D z = light.worldMatrix().column(2);
    const QVector3D along = QVector3D(z.x(), z.y(), z.z()).normalized();
    // Any up will do but one along the light.
    const QVector3D up = std::abs(along.y()) < 0.99f ? QVector3D(0, 1, 0) : QVector3D(0, 0, -1);
    QMatrix4x4 lightView;
    lightView.lookAt(QVector3D(0, 0, 0), along, up);

    Bounds bounds;
    QMatrix4x4 toView;
    QMatrix4x4 seenThrough;
    if (camera) {
        toView = camera->worldMatrix().inverted();
        seenThrough = camera->projectionMatrix() * toView;
    }
    // Room for every mesh to cast into every cascade, kept from frame to
    // frame: however the casters change, a frame allocates nothing.
    const std::size_t all = meshes.size();
    m_picked.reserve(all);
    m_extents.reserve(all);
    m_casting.reserve(all);
    for (Cascade &cascade : m_cascade) {
        cascade.casters.reserve(all);
        cascade.now.reserve(17 * (all + 1));
        cascade.drawn.reserve(17 * (all + 1));
    }
    Depths depths;
    addCasters(meshes, lightView, along, bounds, camera ? &seenThrough : nullptr, m_picked, m_extents,
               camera ? &toView : nullptr, cull, depths);
    if (bounds.isEmpty())
        return false;

    const float nearest = -bounds.high.z() - depthMargin;
    const float farthest = std::max(-bounds.low.z(), bounds.deepest) + depthMargin;
    if (camera && depths.farthest > 0.0f) {
        fitToView(*camera, lightView, depths.nearest, depths.farthest, nearest, farthest);
    } else {
        // One box around every caster.
        Cascade &only = m_cascade[0];
        only.texel = 0.0f;
        const auto across = [this, &only](float low, float high, float &from, float &side) {
            side = sideFor(high - low + 2.0f * sideMargin);
            const float texel = side / float(m_size);
            only.texel = std::max(only.texel, texel);
            const float margin = std::max(sideMargin, 2.0f * texel);
            from = std::floor((low - margin) / texel) * texel;
        };
        across(bounds.low.x(), bounds.high.x(), only.left, only.width);
        across(bounds.low.y(), bounds.high.y(), only.bottom, only.height);
        only.end = everywhere;
        setBox(only, lightView, nearest, farthest, 0);
        m_cascades = 1;
    }

    // Each cascade's reading: its box, then the world matrix and index
    // count of every caster that reaches into it; none for a part of the
    // texture that holds no cascade now.
    m_texelSize = 0.0f;
    for (int i = 0; i < cascadeCount; ++i) {
        Cascade &cascade = m_cascade[std::size_t(i)];
        cascade.now.clear();
        cascade.casters.clear();
        cascade.reach = QRectF();
        if (i >= m_cascades)
            continue;
        m_texelSize = std::max(m_texelSize, cascade.texel);
        append(cascade.now, cascade.lightMatrix);
        // A lookup in this cascade, from a point of its slice, reads the
        // texels around where it lies, out along its normal: a caster whose
        // hull ends short of the slice by no more than that still shows.
        const float room = (normalOffsetTexels + reachTexels) * cascade.texel;
        const float from = i == 0 ? -std::numeric_limits<float>::max() : m_cascade[std::size_t(i - 1)].end - room;
        const float to = cascade.end == everywhere ? everywhere : cascade.end + room;
        for (std::size_t c = 0; c < m_picked.size(); ++c) {
            const Reach &extent = m_extents[c];
            if (extent.right >= cascade.left && extent.left <= cascade.left + cascade.width
                && extent.top >= cascade.bottom && extent.bottom <= cascade.bottom + cascade.height
                && extent.farthest >= from && extent.nearest <= to) {
                const Mesh &mesh = m_picked.at(c);
                cascade.casters.add(mesh);
                append(cascade.now, mesh.worldMatrix());
                cascade.now.push_back(float(mesh.indexCount()));
                cascade.reach = cascade.reach.united(QRectF(QPointF(extent.left, extent.bottom),
                                                            QPointF(extent.right, extent.top)));
            }
        }
    }

    // The footprint: the casters' extent across the light, in a box of its
    // own around them.
    const float widen = (normalOffsetTexels + reachTexels) * m_texelSize;
    const float left = bounds.low.x() - widen - sideMargin;
    const float right = bounds.high.x() + widen + sideMargin;
    const float bottom = bounds.low.y() - widen - sideMargin;
    const float top = bounds.high.y() + widen + sideMargin;
    QMatrix4x4 projection;
    projection.ortho(left, right, bottom, top, nearest, farthest);
    QMatrix4x4 toTexture;
    toTexture.translate(0.5f, 0.5f, 0.5f);
    toTexture.scale(0.5f);
    m_toFootprint = toTexture * projection * lightView;
    m_reach = QRectF(QPointF((bounds.low.x() - widen - left) / (right - left),
                             (bounds.low.y() - widen - bottom) / (top - bottom)),
                     QPointF((bounds.high.x() + widen - left) / (right - left),
                             (bounds.high.y() + widen - bottom) / (top - bottom)));
    return true;
}

// Each slice's sphere has its centre on the view's axis, where the corners
// at its near and its far end are equally far from it (or at its far end,
// where those are nearer). Its radius, and with it the cascade's texel,
// depends on the projection alone; only the centre moves with the camera.
void ShadowMap::fitToView(const Camera &camera, const QMatrix4x4 &lightView, float nearestShadow,
                          float farthestShadow, float nearest, float farthest)
{
    const QMatrix4x4 &projection = camera.projectionMatrix();
    // The square of the tangent of the angle from the axis to a corner.
    const float tanX = 1.0f / projection(0, 0);
    const float tanY = 1.0f / projection(1, 1);
    const float corner = tanX * tanX + tanY * tanY;
    const float zNear = camera.zNear();
    const float zFar = camera.zFar();
    const float from = std::clamp(stepBelow(std::max(nearestShadow, splitsFrom)), zNear, zFar);
    const float to = std::clamp(stepAbove(farthestShadow), from, zFar);
    const QMatrix4x4 &toWorld = camera.worldMatrix();
    const int halfSize = m_size / 2;
    float start = zNear;
    for (int i = 0; i < cascadeCount; ++i) {
        Cascade &cascade = m_cascade[std::size_t(i)];
        const float share = float(i + 1) / float(cascadeCount);
        const float end = i + 1 == cascadeCount ? to
                                                : evenRatio * from * std::pow(to / from, share)
                                                      + (1.0f - evenRatio) * (from + (to - from) * share);
        const float centre = std::min(0.5f * (start + end) * (1.0f + corner), end);
        const float radius = std::sqrt((end - centre) * (end - centre) + end * end * corner);
        const float texel = 2.0f * radius / float(m_size - 2 * guardTexels);
        const QVector3D seen = lightView.map(toWorld.map(QVector3D(0.0f, 0.0f, -centre)));
        cascade.texel = texel;
        cascade.width = texel * float(m_size);
        cascade.height = cascade.width;
        // The centre on the corner of a texel, and the box's corner with it.
        cascade.left = (std::round(seen.x() / texel) - float(halfSize)) * texel;
        cascade.bottom = (std::round(seen.y() / texel) - float(halfSize)) * texel;
        cascade.end = end;
        setBox(cascade, lightView, nearest, farthest, i);
        start = end;
    }
    m_cascades = cascadeCount;
}

// The cascades lie two by two in the texture, the first at its lower left.
void ShadowMap::setBox(Cascade &cascade, const QMatrix4x4 &lightView, float nearest, float farthest, int tile)
{
    QMatrix4x4 projection;
    projection.ortho(cascade.left, cascade.left + cascade.width, cascade.bottom, cascade.bottom + cascade.height,
                     nearest, farthest);
    cascade.lightMatrix = projection * lightView;
    QMatrix4x4 toTexture;
    const int column = tile % 2;
    const int row = tile / 2;
    toTexture.translate(0.5f * float(column) + 0.25f, 0.5f * float(row) + 0.25f, 0.5f);
    toTexture.scale(0.25f, 0.25f, 0.5f);
    cascade.toMap = toTexture * cascade.lightMatrix;
}

int ShadowMap::cascadeAt(float depth) const
{
    for (int i = 0; i < m_cascades; ++i)
        if (depth < m_cascade[std::size_t(i)].end)
            return i;
    return m_cascades;
}

DiffuseShader::Shadow ShadowMap::shadow(int light) const
{
    DiffuseShader::Shadow shadow;
    shadow.light = light;
    for (std::size_t i = 0; i < std::size_t(cascadeCount); ++i) {
        const Cascade &cascade = m_cascade[std::min(i, std::size_t(std::max(m_cascades, 1) - 1))];
        shadow.cascades[i] = cascade.toMap;
        shadow.normalOffsets[i] = normalOffsetTexels * cascade.texel;
        shadow.ends[i] = int(i) < m_cascades ? cascade.end : everywhere;
    }
    shadow.toMap = m_toFootprint;
    shadow.reach = m_reach;
    return shadow;
}

bool ShadowMap::render(const DrawList &meshes, const Light &light, MeshDrawer &drawer, const Camera *camera,
                       bool cull)
{
    if (!isLoaded() || !fit(meshes, light, camera, cull))
        return false;
    bool changed = false;
    for (Cascade &cascade : m_cascade) {
        cascade.changed = !cascade.hasDrawn || cascade.now != cascade.drawn;
        changed = changed || cascade.changed;
    }
    if (!changed)
        return true;

    QOpenGLExtraFunctions &f = gl();
    f.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    f.glDisable(GL_BLEND);
    // Both sides of every face: the casters are seen from the light's side
    // whatever way their faces turn, and a shadow holds tight to its
    // caster's foot.
    f.glDisable(GL_CULL_FACE);
    f.glEnable(GL_DEPTH_TEST);
    f.glDepthFunc(GL_LESS);
    f.glDepthMask(GL_TRUE);
    f.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    f.glEnable(GL_POLYGON_OFFSET_FILL);
    f.glPolygonOffset(slopeOffset, constantOffset);
    f.glEnable(GL_SCISSOR_TEST);

    // Only the cascades whose box or casters changed, each cleared and
    // drawn in its own part: what its box leaves out is clipped at the
    // part's edge. A part that holds no cascade now is left empty, all lit,
    // for a lookup beyond the first cascade's box.
    for (int i = 0; i < cascadeCount; ++i) {
        Cascade &cascade = m_cascade[std::size_t(i)];
        if (!cascade.changed)
            continue;
        const QRect part(m_size * (i % 2), m_size * (i / 2), m_size, m_size);
        f.glViewport(part.x(), part.y(), part.width(), part.height());
        // Only the texels that the last drawing may have written need
        // clearing: the rest of the part is clear already.
        const QRect written = cascade.hasDrawn ? cascade.written : part;
        if (!written.isEmpty()) {
            f.glScissor(written.x(), written.y(), written.width(), written.height());
            f.glClear(GL_DEPTH_BUFFER_BIT);
        }
        f.glScissor(part.x(), part.y(), part.width(), part.height());
        cascade.written = QRect();
        if (!cascade.casters.isEmpty()) {
            m_depth.setLightMatrix(cascade.lightMatrix);
            drawer.draw(cascade.casters, m_depth, DetailLimit(cascade.lightMatrix, QSize(m_size, m_size)));
            // The casters' extent in the part's texels, with a texel to
            // spare at each side for the rasterizer's rounding. Without a
            // camera the box's sides may differ, and with them its texels.
            const QRectF &reach = cascade.reach;
            const float across = cascade.width / float(m_size);
            const float up = cascade.height / float(m_size);
            const int left = int(std::floor((reach.left() - cascade.left) / across)) - 1;
            const int bottom = int(std::floor((reach.top() - cascade.bottom) / up)) - 1;
            const int right = int(std::ceil((reach.right() - cascade.left) / across)) + 1;
            const int top = int(std::ceil((reach.bottom() - cascade.bottom) / up)) + 1;
            cascade.written = QRect(QPoint(part.x() + left, part.y() + bottom), QPoint(part.x() + right, part.y() + top))
                                  .intersected(part);
        }
        cascade.drawn.swap(cascade.now);
        cascade.hasDrawn = true;
        ++cascade.draws;
    }
    f.glDisable(GL_SCISSOR_TEST);

    m_casting = m_picked;
    ++m_drawCount;
    return true;
}

void ShadowMap::bind(int unit) const
{
    QOpenGLExtraFunctions &f = gl();
    f.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    f.glBindTexture(GL_TEXTURE_2D, m_texture);
    f.glActiveTexture(GL_TEXTURE0);
}

void ShadowMap::unbind(int unit) const
{
    QOpenGLExtraFunctions &f = gl();
    f.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    f.glBindTexture(GL_TEXTURE_2D, 0);
    f.glActiveTexture(GL_TEXTURE0);
}
