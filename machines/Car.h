#pragma once

#include "scene/AbstractObject.h"
#include "shapes/Cube.h"
#include "machines/Wheels.h"

#include <QVector3D>

// The car that the crane picks up and the compactor crushes: a body box, a
// cabin box on top of it and four disc wheels. It has no behaviour of its
// own; it moves only when its parent or its local matrix is changed from
// outside. Its origin lies at the bottom of the wheels and its long axis is z.
class Car : public AbstractObject
{
public:
    static constexpr int wheelCount = 4;

    explicit Car(AbstractObject *parent);
    ~Car() override;

    // The centre of the cabin roof in world space, as of the last
    // updateWorldMatrix pass.
    QVector3D position() const;

    // Paints the body and the cabin; the wheels keep their grey. A car that
    // is never painted is all in the meshes' grey.
    void setColor(const QColor &color);

    const AbstractObject &body() const { return m_body; }
    const AbstractObject &cabin() const { return m_cabin; }
    const Cube &bodyBox() const { return m_bodyBox; }
    const Cube &cabinBox() const { return m_cabinBox; }
    // 0 and 1 at the front (+z), 0 and 2 on the +x side.
    const AbstractObject &wheelMount(int index) const { return m_wheels.mount(std::size_t(index)); }
    const Cylinder &wheel(int index) const { return m_wheels.wheel(std::size_t(index)); }

private:
    AbstractObject m_body;
    AbstractObject m_cabin;
    Cube m_bodyBox;
    Cube m_cabinBox;
    // Built after the boxes, so the mounts follow them among the body's
    // children.
    Wheels m_wheels;
};
