#pragma once

#include "scene/Mesh.h"

struct Geometry;

// The box from -1 to 1 on every axis, with flat faces: four vertices per
// face, faces in the order -x, +x, -y, +y, -z, +z.
class Cube : public Mesh
{
public:
    explicit Cube(AbstractObject *parent);
    ~Cube() override;

    // The cube's triangles, shared by every cube.
    static const Geometry &geometry();

    float hitDistance(const QVector3D &origin, const QVector3D &direction) const override;
};
