#include "shapes/Cube.h"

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
    : Mesh(parent)
{
    QVector<QVector3D> positions;
    QVector<QVector3D> normals;
    QVector<unsigned int> indices;
    positions.reserve(faceCount * 4);
    normals.reserve(faceCount * 4);
    indices.reserve(faceCount * 6);
    for (const Face &face : faces) {
        for (const QVector3D &corner : face.corners) {
            positions.append(corner);
            normals.append(face.normal);
        }
    }
    for (unsigned int o = 0; o < faceCount * 4; o += 4)
        indices << o << o + 1 << o + 2 << o << o + 2 << o + 3;

    setVertices(positions);
    setNormals(normals);
    setIndices(indices);
}

Cube::~Cube() = default;
