#include "scene/ViewCull.h"

#include "scene/DrawList.h"
#include "scene/Geometry.h"
#include "scene/Mesh.h"

#include <QVector4D>

#include <algorithm>
#include <array>
#include <cmath>

void ViewCull::select(const DrawList &all, const QMatrix4x4 &viewProjection, DrawList &seen)
{
    seen.clear();
    for (const Mesh *mesh : all) {
        if (mayShow(boxFor(mesh->geometry()), viewProjection * mesh->worldMatrix()))
            seen.add(*mesh);
    }
}

namespace {

// In clip space a point is inside where -w <= x, y, z <= w. A hull is out
// where all its points lie beyond one of the six planes; a point behind the
// eye (w < 0) lies beyond near, and beyond the sides only as its
// coordinates say.

// Counts, for each of the six planes of the clip volume, how many of the
// points seen so far lie beyond it.
class Beyond
{
public:
    void add(const QVector4D &clip)
    {
        const float w = clip.w();
        const float room = ViewCull::margin * std::abs(w);
        m_beyond[0] += clip.x() < -w - room ? 1 : 0;
        m_beyond[1] += clip.x() > w + room ? 1 : 0;
        m_beyond[2] += clip.y() < -w - room ? 1 : 0;
        m_beyond[3] += clip.y() > w + room ? 1 : 0;
        m_beyond[4] += clip.z() < -w ? 1 : 0;
        m_beyond[5] += clip.z() > w ? 1 : 0;
        ++m_points;
    }
    // Whether no plane has every point beyond it.
    bool mayShow() const
    {
        return std::none_of(m_beyond.begin(), m_beyond.end(), [this](int count) { return count == m_points; });
    }

private:
    std::array<int, 6> m_beyond{};
    int m_points = 0;
};

} // namespace

bool ViewCull::mayShow(const QVector3D *points, int count, const QMatrix4x4 &viewProjection)
{
    Beyond beyond;
    for (int i = 0; i < count; ++i)
        beyond.add(viewProjection * QVector4D(points[i], 1.0f));
    return beyond.mayShow();
}

bool ViewCull::mayShow(const Box &box, const QMatrix4x4 &toClip)
{
    Beyond beyond;
    for (int corner = 0; corner < 8; ++corner) {
        const QVector4D local(corner & 1 ? box.high.x() : box.low.x(), corner & 2 ? box.high.y() : box.low.y(),
                              corner & 4 ? box.high.z() : box.low.z(), 1.0f);
        beyond.add(toClip * local);
    }
    return beyond.mayShow();
}

ViewCull::Box ViewCull::boxOf(const Geometry &geometry)
{
    if (geometry.positions.isEmpty())
        return {};
    Box box{geometry.positions.first(), geometry.positions.first()};
    for (const QVector3D &p : geometry.positions) {
        box.low = QVector3D(std::min(box.low.x(), p.x()), std::min(box.low.y(), p.y()), std::min(box.low.z(), p.z()));
        box.high
            = QVector3D(std::max(box.high.x(), p.x()), std::max(box.high.y(), p.y()), std::max(box.high.z(), p.z()));
    }
    return box;
}

// A yard has a handful of geometries: a look along the list is quicker
// than a map's.
const ViewCull::Box &ViewCull::boxFor(const Geometry &geometry)
{
    for (const Entry &entry : m_boxes) {
        if (entry.geometry == geometry.id)
            return entry.box;
    }
    m_boxes.push_back({geometry.id, boxOf(geometry)});
    return m_boxes.back().box;
}
