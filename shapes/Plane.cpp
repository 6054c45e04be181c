#include "shapes/Plane.h"

Plane::Plane(AbstractObject *parent)
    : Mesh(parent)
{
    const QVector3D up(0, 1, 0);
    setVertices({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}});
    setNormals({up, up, up, up});
    setIndices({0, 1, 2, 0, 2, 3});
}

Plane::~Plane() = default;
