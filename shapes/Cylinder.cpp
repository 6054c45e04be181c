#include "shapes/Cylinder.h"

#include <QtMath>

#include <cmath>

namespace {

constexpr unsigned int segments = 60;
constexpr double segmentDegrees = 360.0 / segments;

} // namespace

Cylinder::Cylinder(AbstractObject *parent)
    : Mesh(parent)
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

    setVertices(positions);
    setNormals(normals);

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
    setIndices(indices);
}

Cylinder::~Cylinder() = default;
