/*
 * Lends one box geometry, built on first use, to the cubes and finds where a ray first meets such
 * a box. The table of faces feeds the builder, and its corner order sets the winding of the
 * triangles. The ray test reads none of this: it works from the planes at -1 and 1, so a change of
 * size has to be made in both.
 */
#include "shapes/Cube.h"

#include "scene/Geometry.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int faceCount = 6;

struct Face
{
    QVector3D normal;
    QVector3D corners[4]; // counter-clockwise seen from outside
};

const Face faces[faceCount] = {
    {{-1, 0, 0}, {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}},
    {{1, 0, 0}, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}},
    {{0, -1, 0}, {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}},
    {{0, 1, 0}, {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}},
    {{0, 0, -1}, {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}},
    {{0, 0, 1}, {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}},
};

} // namespace

Cube::Cube(AbstractObject *parent)
    : Mesh(parent, geometry())
{
}

const Geometry &Cube::geometry()
{
    static const Geometry cube = [] {
        Geometry g;
        g.positions.reserve(faceCount * 4);
        g.normals.reserve(faceCount * 4);
        g.indices.reserve(faceCount * 6);
        for (const Face &face : faces) {
            for (const QVector3D &corner : face.corners) {
                g.positions.append(corner);
                g.normals.append(face.normal);
            }
        }
        // Corners 0, 1, 2 and 0, 2, 3 of each face keep the table's winding; the second face, at o
        // = 4, gives 4, 5, 6 and 4, 6, 7.
        for (unsigned int o = 0; o < faceCount * 4; o += 4)
            g.indices << o << o + 1 << o + 2 << o << o + 2 << o + 3;
        return g;
    }();
    return cube;
}

Cube::~Cube() = default;

// The slabs between -1 and 1 on each axis: the ray is inside the box where
// it is between all three pairs of faces at once.
float Cube::hitDistance(const QVector3D &origin, const QVector3D &direction) const
{
    constexpr float never = std::numeric_limits<float>::infinity();
    float enters = -never;
    float leaves = never;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = origin[axis];
        const float d = direction[axis];
        // A ray parallel to these two faces can only miss by starting outside them. Dividing by 0
        // would give NaN for an origin right on a face.
        if (d == 0.0f) {
            if (o < -1.0f || o > 1.0f)
                return never;
            continue;
        }
        const float t1 = (-1.0f - o) / d;
        const float t2 = (1.0f - o) / d;
        enters = std::max(enters, std::min(t1, t2));
        leaves = std::min(leaves, std::max(t1, t2));
    }
    // From (0, 0, 5) along (0, 0, -1) the z faces give 6 and 4, so the ray enters at 4. A start
    // inside makes enters negative and counts as a miss.
    if (enters > leaves || enters < 0.0f)
        return never;
    return enters;
}
