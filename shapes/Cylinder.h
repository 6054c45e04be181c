#pragma once

#include "scene/Mesh.h"

struct Geometry;

// A closed cylinder of radius 1 around the y axis, from y = -1 to 1, of 60
// segments: smooth sides, flat caps meeting them at a hard edge. Its
// geometry also holds a coarse cylinder of 15 segments over the same
// corners, for where one is drawn small.
class Cylinder : public Mesh
{
public:
    explicit Cylinder(AbstractObject *parent);
    ~Cylinder() override;

    // The cylinder's triangles, shared by every cylinder.
    static const Geometry &geometry();

    float hitDistance(const QVector3D &origin, const QVector3D &direction) const override;
};
