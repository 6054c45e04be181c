#include "machines/Compactor.h"

#include "scene/FrameClock.h"

Compactor::Compactor(AbstractObject *parent)
    : AbstractObject(parent)
    , m_housing1(this)
    , m_pistonMount1(&m_housing1)
    , m_plateMount1(&m_pistonMount1)
    , m_housing2(this)
    , m_pistonMount2(&m_housing2)
    , m_plateMount2(&m_pistonMount2)
    , m_housingBox1(&m_housing1)
    , m_piston1(&m_pistonMount1)
    , m_plate1(&m_plateMount1)
    , m_housingBox2(&m_housing2)
    , m_piston2(&m_pistonMount2)
    , m_plate2(&m_plateMount2)
    , m_crushed(nullptr)
    , m_phase(Idle)
    , m_progress(1.0f)
{
    m_housingBox1.localMatrix().scale(1.0f);
    m_plate1.localMatrix().scale(1.0f, 0.2f, 1.0f);
    m_housingBox2.localMatrix().scale(1.0f);
    m_plate2.localMatrix().scale(1.0f, 0.2f, 1.0f);
    // Each plate lies from its mount's origin towards the centre.
    m_plate1.localMatrix().translate(0.0f, 1.0f, 0.0f);
    m_plate2.localMatrix().translate(0.0f, 1.0f, 0.0f);

    // The housings sit at both ends of the press; each piston mount sits on
    // the inner face of its housing, and each plate mount starts 2 along the
    // piston axis from it, where the rod at rest ends.
    constexpr float housingDistance = 5.5f;
    m_housing1.localMatrix().translate(0.0f, 1.0f, -housingDistance);
    m_pistonMount1.localMatrix().translate(0.0f, 0.0f, 1.0f);
    m_plateMount1.localMatrix().translate(0.0f, 2.0f, 0.0f);
    m_housing2.localMatrix().translate(0.0f, 1.0f, housingDistance);
    m_pistonMount2.localMatrix().translate(0.0f, 0.0f, -1.0f);
    m_plateMount2.localMatrix().translate(0.0f, 2.0f, 0.0f);

    // Both piston axes (the mounts' y axes) point to the centre.
    m_pistonMount1.localMatrix().rotate(90.0f, 1.0f, 0.0f, 0.0f);
    m_pistonMount2.localMatrix().rotate(-90.0f, 1.0f, 0.0f, 0.0f);
}

// The crushed object is not the compactor's: it is left alone.
Compactor::~Compactor() = default;

void Compactor::animate(const KeyboardState &keyboard, const FrameClock &clock)
{
    // Stroke units per second; progress runs from 1 to 3 and back.
    constexpr float strokeSpeed = 0.75f;
    constexpr float strokeEnd = 3.0f;
    constexpr float strokeStart = 1.0f;
    // The object's length shrinks by progress / squeezeDivisor of itself.
    constexpr double squeezeDivisor = 3.5;

    float step = strokeSpeed * clock.frameTime();
    switch (m_phase) {
    case Crushing: {
        m_progress += step;
        // Rebuilt from the identity every frame, so any earlier placement of
        // the object is discarded; it is squeezed about its own origin.
        QMatrix4x4 &squeezed = m_crushed->localMatrix();
        squeezed.setToIdentity();
        squeezed.scale(1.0f, 1.0f, float(1.0 - double(m_progress) / squeezeDivisor));
        // The stroke is not clamped: it turns on the first frame past its end.
        if (m_progress > strokeEnd)
            m_phase = Returning;
        break;
    }
    case Returning:
        step = -step;
        m_progress += step;
        if (m_progress < strokeStart)
            m_phase = Idle;
        break;
    case Idle:
    default:
        step = 0.0f;
        break;
    }

    // The rod spans its mount from 0 to 1 + progress, so it always reaches
    // the back of its plate.
    const float extension = m_progress - 1.0f;
    const float rodHalfLength = float(1.0 + double(extension) * 0.5);
    constexpr float rodRadius = 0.1f;
    for (Cylinder *piston : {&m_piston1, &m_piston2}) {
        QMatrix4x4 &rod = piston->localMatrix();
        rod.setToIdentity();
        rod.scale(rodRadius, rodHalfLength, rodRadius);
        rod.translate(0.0f, 1.0f, 0.0f);
    }

    // The plates follow the same steps as progress, frame after frame.
    m_plateMount1.localMatrix().translate(0.0f, step, 0.0f);
    m_plateMount2.localMatrix().translate(0.0f, step, 0.0f);

    AbstractObject::animate(keyboard, clock);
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
