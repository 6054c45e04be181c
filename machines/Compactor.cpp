#include "machines/Compactor.h"

#include "scene/FrameClock.h"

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
    // Stroke units per second.
    constexpr float strokeSpeed = 0.75f;

    float step = strokeSpeed * clock.frameTime();
    switch (m_phase) {
    case Crushing: {
        float progress = m_progress + step;
        float deepest = progress;
        // A frame that crosses the end of the stroke turns there and spends
        // the rest of its time on the way back, as the plates would have in
        // that time; one long enough for the whole way back ends the cycle.
        // So no frame, however long, takes the stroke past either end.
        if (progress > strokeEnd) {
            deepest = strokeEnd;
            progress = strokeEnd - (progress - strokeEnd);
            m_phase = Returning;
            if (progress < strokeStart) {
                progress = strokeStart;
                m_phase = Idle;
            }
            step = progress - m_progress;
        }
        m_progress = progress;
        // Rebuilt from the identity every frame, so any earlier placement of
        // the object is discarded; it is squeezed about its own origin, as
        // far as the deepest point of the frame.
        QMatrix4x4 &squeezed = m_crushed->localMatrix();
        squeezed.setToIdentity();
        squeezed.scale(1.0f, 1.0f, float(1.0 - double(deepest) / squeezeDivisor));
        break;
    }
    case Returning:
        step = -step;
        // The return ends at rest, however far past it the frame reaches.
        if (m_progress + step < strokeStart) {
            step = strokeStart - m_progress;
            m_progress = strokeStart;
            m_phase = Idle;
        } else {
            m_progress += step;
        }
        break;
    case Idle:
    default:
        step = 0.0f;
        break;
    }

    // The rod spans its mount from 0 to 1 + progress, so it always reaches
    // the back of its plate; the plate follows the same steps as progress,
    // frame after frame.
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

    AbstractObject::animate(input, clock);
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
