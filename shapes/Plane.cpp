/*
 * Lends one square of two triangles to the planes and finds where a ray crosses y = 0 within its
 * edges.
 */
#include "shapes/Plane.h"

#include "scene/Geometry.h"

#include <cmath>
#include <limits>

Plane::Plane(AbstractObject *parent)
    : Mesh(parent, geometry())
{
}

Plane::~Plane() = default;

const Geometry &Plane::geometry()
{
    static const Geometry square = [] {
        const QVector3D up(0, 1, 0);
        return Geometry{{{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}}, {up, up, up, up}, {0, 1, 2, 0, 2, 3}};
    }();
    return square;
}

// The square has no inside: it is met from above and from below.
float Plane::hitDistance(const QVector3D &origin, const QVector3D &direction) const
{
    constexpr float never = std::numeric_limits<float>::infinity();
    // A level ray has no single crossing, even when it runs within the square, and would divide by
    // 0 below.
    if (direction.y() == 0.0f)
        return never;
    const float t = -origin.y() / direction.y();
    const QVector3D at = origin + t * direction;
    // From (0, 2, 0) straight down, t is 2; a negative t lies behind the origin.
    if (t < 0.0f || std::abs(at.x()) > 1.0f || std::abs(at.z()) > 1.0f)
        return never;
    return t;
}
