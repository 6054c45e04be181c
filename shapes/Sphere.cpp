/*
 * Builds a ball of triangles once, from the south pole up, and lends it to the spheres. The
 * indices rely on the order in which the positions are appended: pole, rings, pole. The ray test
 * solves the true sphere instead of the triangles, so a hit can lie slightly outside the drawn
 * facets.
 */
#include "shapes/Sphere.h"

#include "scene/Geometry.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr unsigned int rings = 29;
constexpr unsigned int ringSize = 30;
// From pole to pole in rings + 1 steps, around the axis in ringSize steps.
constexpr double ringDegrees = 180.0 / (rings + 1);
constexpr double aroundDegrees = 360.0 / ringSize;

// Index of vertex j of ring i (rings 1 to 29).
constexpr unsigned int ringVertex(unsigned int i, unsigned int j)
{
    // Vertex 0 is the south pole, so ring 1 starts at 1 and ring 2 at 31; ring 29 ends at 870,
    // just before the north pole at 871.
    return 1 + ringSize * (i - 1) + j;
}

Geometry makeSphere()
{
    // Angles are rounded to single precision before their cosines and sines
    // are taken, so that every build yields the same bits.
    double cosTheta[ringSize];
    double sinTheta[ringSize];
    for (unsigned int j = 0; j < ringSize; ++j) {
        const float theta = float(qDegreesToRadians(j * aroundDegrees));
        cosTheta[j] = std::cos(double(theta));
        sinTheta[j] = std::sin(double(theta));
    }

    QVector<QVector3D> positions;
    positions.reserve(rings * ringSize + 2);
    positions << QVector3D(0, -1, 0);
    for (unsigned int i = 1; i <= rings; ++i) {
        const float phi = float(qDegreesToRadians(i * ringDegrees));
        const double sinPhi = std::sin(double(phi));
        // The minus makes the rings rise with i, from near y = -1 to near y = 1; the winding of
        // the triangles below depends on it.
        const float y = float(-std::cos(double(phi)));
        for (unsigned int j = 0; j < ringSize; ++j)
            positions << QVector3D(float(cosTheta[j] * sinPhi), y, float(sinTheta[j] * sinPhi));
    }
    positions << QVector3D(0, 1, 0);

    constexpr unsigned int southPole = 0;
    constexpr unsigned int northPole = rings * ringSize + 1;
    QVector<unsigned int> indices;
    // The two fans take 90 indices each and the 28 bands between rings 180 each: 5220 in all.
    indices.reserve(6 * ringSize * rings);
    for (unsigned int j = 0; j < ringSize; ++j)
        indices << southPole << (j + 1) % ringSize + 1 << j + 1;
    for (unsigned int i = 1; i < rings; ++i) {
        for (unsigned int j = 0; j < ringSize; ++j) {
            // After vertex 29 comes vertex 0 again, which closes the seam without doubling any
            // vertex.
            const unsigned int next = (j + 1) % ringSize;
            const unsigned int a = ringVertex(i, j);
            const unsigned int b = ringVertex(i, next);
            const unsigned int c = ringVertex(i + 1, next);
            const unsigned int d = ringVertex(i + 1, j);
            indices << a << b << c << a << c << d;
        }
    }
    for (unsigned int j = 0; j < ringSize; ++j)
        indices << northPole << ringVertex(rings, j) << ringVertex(rings, (j + 1) % ringSize);
    // Every position lies on the unit sphere and is its own normal.
    return {positions, positions, indices};
}

} // namespace

Sphere::Sphere(AbstractObject *parent)
    : Mesh(parent, geometry())
{
}

const Geometry &Sphere::geometry()
{
    static const Geometry sphere = makeSphere();
    return sphere;
}

Sphere::~Sphere() = default;

float Sphere::hitDistance(const QVector3D &origin, const QVector3D &direction) const
{
    constexpr float never = std::numeric_limits<float>::infinity();
    const float a = QVector3D::dotProduct(direction, direction);
    const float b = 2.0f * QVector3D::dotProduct(origin, direction);
    const float c = QVector3D::dotProduct(origin, origin) - 1.0f;
    const float discriminant = b * b - 4.0f * a * c;
    // c is negative for an origin inside the sphere, which counts as a miss; a is 0 for a
    // direction without length, which would divide by 0.
    if (c < 0.0f || a == 0.0f || discriminant < 0.0f)
        return never;
    // The smaller root is where the ray enters. From (0, 0, 3) along (0, 0, -1), a = 1, b = -6 and
    // c = 8, so t = (6 - 2) / 2 = 2.
    const float t = (-b - std::sqrt(discriminant)) / (2.0f * a);
    return t >= 0.0f ? t : never;
}
