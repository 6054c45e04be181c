#include "render/ShadowMap.h"

#include "render/GLObjects.h"
#include "render/MeshDrawer.h"
#include "scene/DrawList.h"
#include "scene/Light.h"
#include "scene/Mesh.h"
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

void append(std::vector<float> &values, const QMatrix4x4 &matrix)
{
    const float *data = matrix.constData();
    values.insert(values.end(), data, data + 16);
}

// Every shape fills at most the cube from -1 to 1 on each axis of its own
// coordinates. With a view to draw for, each caster's corners and where
// they throw their shadow on the ground make the hull of its shadow; a
// caster whose hull misses the view is left out, and the reading says
// which were picked.
void addCasters(const DrawList &meshes, const QMatrix4x4 &lightView, const QVector3D &along, Bounds &bounds,
                std::vector<float> &readings, const QMatrix4x4 *seenThrough, DrawList &picked)
{
    picked.clear();
    // Under a light this close to level a shadow reaches too far to follow.
    const bool followsShadows = seenThrough && along.y() < -levelLight;
    for (const Mesh *mesh : meshes) {
        if (!mesh->castsShadow() || mesh->indexCount() == 0)
            continue;
        append(readings, mesh->worldMatrix());
        readings.push_back(float(mesh->indexCount()));
        std::array<QVector3D, 16> hull;
        for (int corner = 0; corner < 8; ++corner) {
            const QVector3D local(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f);
            const QVector3D world = mesh->worldMatrix().map(local);
            const QVector3D seen = lightView.map(world);
            bounds.add(seen);
            // The view looks down -z: the distance along the light is -z.
            const float distance = -seen.z();
            if (along.y() < -levelLight && world.y() > 0.0f)
                bounds.deepest = std::max(bounds.deepest, distance + world.y() / -along.y());
            hull[std::size_t(corner)] = world;
            hull[std::size_t(corner) + 8] = world + along * (std::max(world.y(), 0.0f) / std::max(-along.y(), levelLight));
        }
        const bool casts = !followsShadows || ViewCull::mayShow(hull.data(), int(hull.size()), *seenThrough);
        readings.push_back(casts ? 1.0f : 0.0f);
        if (casts)
            picked.add(*mesh);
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
    m_texture = globjects::makeTexture(GL_DEPTH_COMPONENT16, m_size, m_size, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                                       GL_LINEAR);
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

bool ShadowMap::fit(const DrawList &meshes, const Light &light, const QMatrix4x4 *seenThrough)
{
    const QVector4D z = light.worldMatrix().column(2);
    const QVector3D along = QVector3D(z.x(), z.y(), z.z()).normalized();
    // Any up will do but one along the light.
    const QVector3D up = std::abs(along.y()) < 0.99f ? QVector3D(0, 1, 0) : QVector3D(0, 0, -1);
    QMatrix4x4 lightView;
    lightView.lookAt(QVector3D(0, 0, 0), along, up);

    Bounds bounds;
    m_now.clear();
    addCasters(meshes, lightView, along, bounds, m_now, seenThrough, m_picked);
    if (bounds.isEmpty())
        return false;

    m_texelSize = 0.0f;
    const auto across = [this](float low, float high, float &from, float &to) {
        const float side = sideFor(high - low + 2.0f * sideMargin);
        const float texel = side / float(m_size);
        m_texelSize = std::max(m_texelSize, texel);
        const float margin = std::max(sideMargin, 2.0f * texel);
        from = std::floor((low - margin) / texel) * texel;
        to = from + side;
    };
    float left = 0, right = 0, bottom = 0, top = 0;
    across(bounds.low.x(), bounds.high.x(), left, right);
    across(bounds.low.y(), bounds.high.y(), bottom, top);
    // The casters' extent in the map, each side from 0 to 1.
    const float normalOffset = normalOffsetTexels * m_texelSize;
    const float widenX = normalOffset + reachTexels * (right - left) / float(m_size);
    const float widenY = normalOffset + reachTexels * (top - bottom) / float(m_size);
    const float s0 = (bounds.low.x() - widenX - left) / (right - left);
    const float s1 = (bounds.high.x() + widenX - left) / (right - left);
    const float t0 = (bounds.low.y() - widenY - bottom) / (top - bottom);
    const float t1 = (bounds.high.y() + widenY - bottom) / (top - bottom);
    m_reach = QRectF(QPointF(s0, t0), QPointF(s1, t1));
    const float nearest = -bounds.high.z() - depthMargin;
    const float farthest = std::max(-bounds.low.z(), bounds.deepest) + depthMargin;

    QMatrix4x4 projection;
    projection.ortho(left, right, bottom, top, nearest, farthest);
    m_lightMatrix = projection * lightView;
    QMatrix4x4 toTexture;
    toTexture.translate(0.5f, 0.5f, 0.5f);
    toTexture.scale(0.5f);
    m_toMap = toTexture * m_lightMatrix;
    append(m_now, m_lightMatrix);
    return true;
}

bool ShadowMap::render(const DrawList &meshes, const Light &light, MeshDrawer &drawer,
                       const QMatrix4x4 *seenThrough)
{
    if (!isLoaded() || !fit(meshes, light, seenThrough))
        return false;
    if (m_hasDrawn && m_now == m_drawn)
        return true;

    QOpenGLExtraFunctions &f = gl();
    f.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    f.glViewport(0, 0, m_size, m_size);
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
    f.glClear(GL_DEPTH_BUFFER_BIT);

    m_depth.setLightMatrix(m_lightMatrix);
    drawer.draw(m_picked, m_depth);

    m_drawn.swap(m_now);
    m_casting = m_picked;
    m_hasDrawn = true;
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
