#include "render/DetailLimit.h"

#include <QVector3D>
#include <QVector4D>

#include <algorithm>
#include <cmath>

DetailLimit::DetailLimit(const QMatrix4x4 &viewProjection, const QSize &pixels)
    : m_viewProjection(viewProjection)
    , m_halfWidth(0.5f * float(pixels.width()))
    , m_halfHeight(0.5f * float(pixels.height()))
{
}

// Every shape fills at most the cube from -1 to 1 of its own coordinates:
// its points lie no farther from its centre than its longest axis times the
// square root of three, and none nearer the eye than that.
//
// A step u from a point whose clip coordinates are (x, y, z, w) moves it
// on the target by ((row 0 - x / w row 3) . u, (row 1 - y / w row 3) . u) / w
// half widths and half heights, the rows taken without their last column:
// the most that a step of length 1 moves it is the larger singular value of
// those two rows. Away from the middle of a perspective view the picture
// stretches, and this follows it; under an orthographic projection row 3 is
// (0, 0, 0, 1), w is 1, and a step moves a point as much wherever it is.
bool DetailLimit::allowsCoarse(const QMatrix4x4 &world, float error) const
{
    if (m_halfWidth <= 0.0f || error <= 0.0f)
        return false;
    const float scale = std::max({world.column(0).toVector3D().length(), world.column(1).toVector3D().length(),
                                  world.column(2).toVector3D().length()});
    constexpr float cornerReach = 1.7320508f;
    const QVector4D centre = m_viewProjection * world.column(3);
    const QVector3D towardsEye = m_viewProjection.row(3).toVector3D();
    const float nearestW = centre.w() - cornerReach * scale * towardsEye.length();
    if (nearestW <= 0.0f)
        return false;
    const QVector3D across
        = (m_viewProjection.row(0).toVector3D() - centre.x() / centre.w() * towardsEye) * m_halfWidth;
    const QVector3D up = (m_viewProjection.row(1).toVector3D() - centre.y() / centre.w() * towardsEye) * m_halfHeight;
    const float a = across.lengthSquared();
    const float b = QVector3D::dotProduct(across, up);
    const float c = up.lengthSquared();
    const float largestStretch = std::sqrt(0.5f * (a + c) + std::hypot(0.5f * (a - c), b));
    return error * scale * largestStretch <= largestError * nearestW;
}
