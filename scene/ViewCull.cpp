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

// In clip space a point is inside where -w <= x, y, z <= w. The box is out
// where all eight corners lie beyond one of the six planes; a corner
// behind the eye (w < 0) lies beyond near, and beyond the sides only as its
// coordinates say.
bool ViewCull::mayShow(const Box &box, const QMatrix4x4 &toClip)
{
    std::array<int, 6> beyond{};
    for (int corner = 0; corner < 8; ++corner) {
        const QVector4D local(corner & 1 ? box.high.x() : box.low.x(), corner & 2 ? box.high.y() : box.low.y(),
                              corner & 4 ? box.high.z() : box.low.z(), 1.0f);
        const QVector4D clip = toClip * local;
        const float w = clip.w();
        const float room = margin * std::abs(w);
        beyond[0] += clip.x() < -w - room ? 1 : 0;
        beyond[1] += clip.x() > w + room ? 1 : 0;
        beyond[2] += clip.y() < -w - room ? 1 : 0;
        beyond[3] += clip.y() > w + room ? 1 : 0;
        beyond[4] += clip.z() < -w ? 1 : 0;
        beyond[5] += clip.z() > w ? 1 : 0;
    }
    return std::none_of(beyond.begin(), beyond.end(), [](int count) { return count == 8; });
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
