#pragma once

#include "scene/AbstractObject.h"

#include <QColor>
#include <QVector3D>

struct Geometry;

// A node with a shape: the shape's geometry, shared with every other mesh of
// that shape, a surface colour, and whether it casts a shadow. A mesh knows
// no GL: the draw pass hands it to the renderer, which keeps the geometry on
// the GPU and decides what program draws it.
class Mesh : public AbstractObject
{
public:
    // The geometry must outlive the mesh: the shapes keep theirs for the
    // whole run.
    Mesh(AbstractObject *parent, const Geometry &geometry);
    ~Mesh() override;

    const Geometry &geometry() const { return m_geometry; }
    int indexCount() const;

    void setColor(const QColor &color);
    const QColor &color() const { return m_color; }

    // Whether the mesh casts a shadow: true unless told otherwise. A pass
    // that draws only the casters leaves the others out, their children
    // not.
    void setCastsShadow(bool casts) { m_castsShadow = casts; }
    bool castsShadow() const { return m_castsShadow; }

    // Adds this mesh to the list, then its children.
    void draw(DrawList &list) override;

    // Where a ray in the mesh's own coordinates first meets its surface
    // from outside: the t of origin + t * direction, t >= 0, or infinity
    // when it never does or starts inside. A mesh that knows no shape is
    // never met.
    virtual float hitDistance(const QVector3D &origin, const QVector3D &direction) const;

private:
    const Geometry &m_geometry;
    QColor m_color;
    bool m_castsShadow = true;
};
