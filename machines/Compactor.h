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
    enum CrushPhase {
        Idle = 0,
        Crushing = 1,
        Returning = 2
    };

    // One ram: a housing at one end of the press; on the housing's inner face
    // the piston mount, whose y axis points to the centre; along that axis
    // the plate mount, which moves with the stroke. The housing block, the
    // piston rod and the plate hang from them. The nodes are built in this
    // order, so the housing's children are the piston mount, then the block,
    // and the piston mount's the plate mount, then the rod.
    struct Ram
    {
        // The side is -1 for the ram at the -z end of the press, 1 for the
        // one at the +z end.
        Ram(AbstractObject *press, float side);

        AbstractObject housing;
        AbstractObject pistonMount;
        AbstractObject plateMount;
        Cube housingBox;
        Cylinder piston;
        Cube plate;
    };

    // What the stroke gives: progress runs from strokeStart (plates at rest)
    // to strokeEnd (plates 0.2 apart) and back, and the crushed object's
    // length shrinks to 1 - progress / squeezeDivisor of itself. The stroke
    // turns on the first step past an end, so it peaks a little beyond
    // strokeEnd and comes to rest a little short of strokeStart.
    static constexpr float strokeStart = 1.0f;
    static constexpr float strokeEnd = 3.0f;
    static constexpr double squeezeDivisor = 3.5;
    // The longest step of the cycle, in seconds: a longer frame is run as
    // several steps of at most this length.
    static constexpr float longestStep = 0.1f;

    explicit Compactor(AbstractObject *parent);
    ~Compactor() override;

    // Advances the crushing cycle by the frame time; the keyboard is not read.
    void animate(const Input &input, const FrameClock &clock) override;

    // The middle between the plates at half their height, in world space, as
    // of the last updateWorldMatrix pass.
    QVector3D position() const;

    // Starts (or restarts) the stroke on the object, which the caller has
    // already made a child of the compactor. The compactor does not own it.
    void crush(AbstractObject *object);

    CrushPhase phase() const { return m_phase; }
    // 1 with the plates at rest, just past 3 at the end of the stroke.
    float progress() const { return m_progress; }
    AbstractObject *crushed() const { return m_crushed; }

    // The ram at the -z end, and the one at the +z end.
    const Ram &ram1() const { return m_ram1; }
    const Ram &ram2() const { return m_ram2; }

private:
    // One step of the cycle, of at most longestStep.
    void advance(float seconds);

    Ram m_ram1;
    Ram m_ram2;
    AbstractObject *m_crushed;
    CrushPhase m_phase;
    float m_progress;
};
