#include "machines/Compactor.h"

#include "scene/FrameClock.h"

#include <algorithm>
#include <cmath>

Compactor::Ram::Ram(AbstractObject *press, float side)
    : housing(press)
    , pistonMount(&housing)
    , plateMount(&pistonMount)
    , housingBox(&housing)
    , piston(&pistonMount)
    , plate(&plateMount)
{
    housingBox.localMatrix().scale(1.0f);
    plate.localMatrix().scale(1.0f, 0.2f, 1.0f);
    // The plate lies from its mount's origin towards the centre.
    plate.localMatrix().translate(0.0f, 1.0f, 0.0f);

    // The housing sits at its end of the press; the piston mount sits on its
    // inner face, and the plate mount starts 2 along the piston axis from it,
    // where the rod at rest ends.
    constexpr float housingDistance = 5.5f;
    housing.localMatrix().translate(0.0f, 1.0f, side * housingDistance);
    pistonMount.localMatrix().translate(0.0f, 0.0f, -side);
    plateMount.localMatrix().translate(0.0f, 2.0f, 0.0f);

    // The piston axis (the mount's y axis) points to the centre.
    pistonMount.localMatrix().rotate(-side * 90.0f, 1.0f, 0.0f, 0.0f);
}

Compactor::Compactor(AbstractObject *parent)
    : AbstractObject(parent)
    , m_ram1(this, -1.0f)
    , m_ram2(this, 1.0f)
    , m_crushed(nullptr)
    , m_phase(Idle)
    , m_progress(strokeStart)
{
}

// The crushed object is not the compactor's: it is left alone.
Compactor::~Compactor() = default;

void Compactor::animate(const Input &input, const FrameClock &clock)
{
    // A long frame (a stall, a suspended machine) is run as the short frames
    // the same time would have given. One step moves the stroke at most
    // 0.075, so the stroke can pass an end by no more than that: the plates
    // never reach each other, and the load is never squeezed through itself.
    const float frameTime = clock.frameTime();
    const int steps = std::max(1, int(std::ceil(frameTime / longestStep)));
    for (int i = 0; i < steps && (i == 0 || m_phase != Idle); ++i)
        advance(frameTime / float(steps));

    AbstractObject::animate(input, clock);
}

void Compactor::advance(float seconds)
{
    // Stroke units per second.
    constexpr float strokeSpeed = 0.75f;

    float step = strokeSpeed * seconds;
    switch (m_phase) {
    case Crushing: {
        m_progress += step;
        // Rebuilt from the identity every step, so any earlier placement of
        // the object is discarded; it is squeezed about its own origin.
        QMatrix4x4 &squeezed = m_crushed->localMatrix();
        squeezed.setToIdentity();
        squeezed.scale(1.0f, 1.0f, float(1.0 - double(m_progress) / squeezeDivisor));
        // The stroke is not clamped: it turns on the first step past its
        // end, and that step's squeeze keeps the overshoot.
        if (m_progress > strokeEnd)
            m_phase = Returning;
        break;
    }
    case Returning:
        step = -step;
        m_progress += step;
        // So the press comes to rest slightly short of its first place.
        if (m_progress < strokeStart)
            m_phase = Idle;
        break;
    case Idle:
    default:
        step = 0.0f;
        break;
    }

    // The rod spans its mount from 0 to 1 + progress, so it always reaches
    // the back of its plate; the plate follows the same steps as progress,
    // step after step.
    const float extension = m_progress - 1.0f;
    const float rodHalfLength = float(1.0 + double(extension) * 0.5);
    constexpr float rodRadius = 0.1f;
    for (Ram *ram : {&m_ram1, &m_ram2}) {
        QMatrix4x4 &rod = ram->piston.localMatrix();
        rod.setToIdentity();
        rod.scale(rodRadius, rodHalfLength, rodRadius);
        rod.translate(0.0f, 1.0f, 0.0f);
        ram->plateMount.localMatrix().translate(0.0f, step, 0.0f);
    }
}

QVector3D Compactor::position() const
{
    return worldMatrix().map(QVector3D(0.0f, 1.0f, 0.0f));
}

void Compactor::crush(AbstractObject *object)
{
    m_crushed = object;
    m_phase = Crushing;
}
