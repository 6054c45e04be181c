#pragma once

#include "scene/AbstractObject.h"
#include "shapes/Cube.h"
#include "shapes/Cylinder.h"

#include <QVector3D>

// A press with two opposed rams on the z axis of its own frame. It stands
// still until it is handed an object to crush; it then squeezes the object
// along z while both plates close in on it, pushed by piston rods that
// lengthen with them, and withdraws the plates again. The object stays
// squeezed.
class Compactor : public AbstractObject
{
public:
    enum CrushPhase { Idle = 0, Crushing = 1, Returning = 2 };

    explicit Compactor(AbstractObject *parent);
    ~Compactor() override;

    // Advances the crushing cycle by the frame time; the keyboard is not read.
    void animate(const KeyboardState &keyboard, const FrameClock &clock) override;

    // The middle between the plates at half their height, in world space, as
    // of the last updateWorldMatrix pass.
    QVector3D position() const;

    // Starts (or restarts) the stroke on the object, which the caller has
    // already made a child of the compactor. The compactor does not own it.
    void crush(AbstractObject *object);

    CrushPhase phase() const { return m_phase; }
    // 1 with the plates at rest, 3 at the end of the stroke.
    float progress() const { return m_progress; }
    AbstractObject *crushed() const { return m_crushed; }

    const AbstractObject &housing1() const { return m_housing1; }
    const AbstractObject &pistonMount1() const { return m_pistonMount1; }
    const AbstractObject &plateMount1() const { return m_plateMount1; }
    const AbstractObject &housing2() const { return m_housing2; }
    const AbstractObject &pistonMount2() const { return m_pistonMount2; }
    const AbstractObject &plateMount2() const { return m_plateMount2; }
    const Cube &housingBox1() const { return m_housingBox1; }
    const Cylinder &piston1() const { return m_piston1; }
    const Cube &plate1() const { return m_plate1; }
    const Cube &housingBox2() const { return m_housingBox2; }
    const Cylinder &piston2() const { return m_piston2; }
    const Cube &plate2() const { return m_plate2; }

private:
    AbstractObject m_housing1;
    AbstractObject m_pistonMount1;
    AbstractObject m_plateMount1;
    AbstractObject m_housing2;
    AbstractObject m_pistonMount2;
    AbstractObject m_plateMount2;
    Cube m_housingBox1;
    Cylinder m_piston1;
    Cube m_plate1;
    Cube m_housingBox2;
    Cylinder m_piston2;
    Cube m_plate2;
    AbstractObject *m_crushed;
    CrushPhase m_phase;
    float m_progress;
};
