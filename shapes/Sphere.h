#pragma once

#include "scene/Mesh.h"

struct Geometry;

// The unit sphere, poles on the y axis: 29 rings of 30 vertices between the
// two poles, each position its own normal.
class Sphere : public Mesh
{
public:
    explicit Sphere(AbstractObject *parent);
    ~Sphere() override;

    // The sphere's triangles, shared by every sphere.
    static const Geometry &geometry();

    float hitDistance(const QVector3D &origin, const QVector3D &direction) const override;
};
