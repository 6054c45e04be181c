#pragma once

#include "render/Mesh.h"

// The unit sphere, poles on the y axis: 29 rings of 30 vertices between the
// two poles, each position its own normal.
class Sphere : public Mesh
{
public:
    explicit Sphere(AbstractObject *parent);
    ~Sphere() override;

    float hitDistance(const QVector3D &origin, const QVector3D &direction) const override;
};
