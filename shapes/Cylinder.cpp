#include "shapes/Cylinder.h"

#include "scene/Geometry.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr unsigned int segments = 60;
constexpr double segmentDegrees = 360.0 / segments;
// Where it is drawn small, 15 segments do: they lie within 2.2 % of the
// circle.
constexpr unsigned int coarseStep = 4;
constexpr unsigned int coarseSegments = segments / coarseStep;

Geometry makeCylinder()
{
    // The angle is rounded to single precision before its cosine and sine are
    // taken, so that every build yields the same bits.
    float cosines[segments];
    float sines[segments];
    for (unsigned int i = 0; i < segments; ++i) {
        const float theta = float(qDegreesToRadians(i * segmentDegrees));
        cosines[i] = float(std::cos(double(theta)));
        sines[i] = float(std::sin(double(theta)));
    }

    const QVector3D down(0, -1, 0);
    const QVector3D up(0, 1, 0);
    QVector<QVector3D> positions;
    QVector<QVector3D> normals;
    positions.reserve(4 * segments + 2);
    normals.reserve(4 * segments + 2);

    positions << QVector3D(0, -1, 0);
    normals << down;
    for (unsigned int i = 0; i < segments; ++i) {
        positions << QVector3D(cosines[i], -1, sines[i]);
        normals << down;
    }
    for (unsigned int i = 0; i < segments; ++i) {
        const QVector3D side(cosines[i], 0, sines[i]);
        positions << QVector3D(cosines[i], -1, sines[i]) << QVector3D(cosines[i], 1, sines[i]);
        normals << side << side;
    }
    for (unsigned int i = 0; i < segments; ++i) {
        positions << QVector3D(cosines[i], 1, sines[i]);
        normals << up;
    }
    positions << QVector3D(0, 1, 0);
    normals << up;

    constexpr unsigned int bottomCentre = 0;
    constexpr unsigned int firstSide = 1 + segments;
    constexpr unsigned int firstTop = firstSide + 2 * segments;
    constexpr unsigned int topCentre = firstTop + segments;
    QVector<unsigned int> indices;
    indices.reserve(12 * segments);
    for (unsigned int i = 0; i < segments; ++i)
        indices << bottomCentre << (i + 1) % segments + 1 << i + 1;
    for (unsigned int i = 0; i < segments; ++i) {
        const unsigned int b = firstSide + 2 * i;
        const unsigned int c = firstSide + 2 * ((i + 1) % segments);
        indices << b << c << c + 1 << b << c + 1 << b + 1;
    }
    // The top fan is anchored at the last top-rim vertex rather than at the
    // centre; it still covers the whole disc, and its last two triangles are
    // degenerate.
    constexpr unsigned int fanAnchor = topCentre - 1;
    for (unsigned int k = firstTop + 1; k <= topCentre; ++k)
        indices << fanAnchor << k - 1 << k;
    Geometry cylinder{positions, normals, indices};

    // The coarse cylinder takes every coarseStep-th corner of the same rims.
    QVector<unsigned int> &coarse = cylinder.coarseIndices;
    coarse.reserve(12 * coarseSegments);
    for (unsigned int k = 0; k < coarseSegments; ++k) {
        const unsigned int i = k * coarseStep;
        const unsigned int next = (k + 1) % coarseSegments * coarseStep;
        coarse << bottomCentre << next + 1 << i + 1;
        const unsigned int b = firstSide + 2 * i;
        const unsigned int c = firstSide + 2 * next;
        coarse << b << c << c + 1 << b << c + 1 << b + 1;
        coarse << topCentre << firstTop + i << firstTop + next;
    }
    cylinder.coarseError = float(1.0 - std::cos(qDegreesToRadians(0.5 * 360.0 / coarseSegments)));
    return cylinder;
}

} // namespace

Cylinder::Cylinder(AbstractObject *parent)
    : Mesh(parent, geometry())
{
}

const Geometry &Cylinder::geometry()
{
    static const Geometry cylinder = makeCylinder();
    return cylinder;
}

Cylinder::~Cylinder() = default;

// The round side (taken as a true circle: the 60 segments lie within 0.14 %
// of it) and the two caps; the nearest of them in front of the ray.
float Cylinder::hitDistance(const QVector3D &origin, const QVector3D &direction) const
{
    constexpr float never = std::numeric_limits<float>::infinity();
    const float ox = origin.x();
    const float oy = origin.y();
    const float oz = origin.z();
    const float dx = direction.x();
    const float dy = direction.y();
    const float dz = direction.z();
    if (ox * ox + oz * oz < 1.0f && oy > -1.0f && oy < 1.0f)
        return never;

    float nearest = never;
    const float a = dx * dx + dz * dz;
    const float b = 2.0f * (ox * dx + oz * dz);
    const float c = ox * ox + oz * oz - 1.0f;
    const float discriminant = b * b - 4.0f * a * c;
    if (a > 0.0f && discriminant >= 0.0f) {
        const float t = (-b - std::sqrt(discriminant)) / (2.0f * a);
        const float y = oy + t * dy;
        if (t >= 0.0f && y >= -1.0f && y <= 1.0f)
            nearest = t;
    }
    if (dy != 0.0f) {
        for (const float capY : {-1.0f, 1.0f}) {
            const float t = (capY - oy) / dy;
            const float x = ox + t * dx;
            const float z = oz + t * dz;
            if (t >= 0.0f && x * x + z * z <= 1.0f)
                nearest = std::min(nearest, t);
        }
    }
    return nearest;
}
