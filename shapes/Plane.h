#pragma once

#include "scene/Mesh.h"

struct Geometry;

// The square from -1 to 1 in x and z at y = 0, facing up.
class Plane : public Mesh
{
public:
    explicit Plane(AbstractObject *parent);
    ~Plane() override;

    // The square's two triangles, shared by every plane.
    static const Geometry &geometry();

    float hitDistance(const QVector3D &origin, const QVector3D &direction) const override;
};
