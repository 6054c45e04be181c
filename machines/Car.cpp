#include "machines/Car.h"

namespace {

// The body rests on the wheel axles.
constexpr float wheelRadius = 0.3f;
constexpr float bodyHeight = wheelRadius;
constexpr float cabinHeight = 0.6f;
constexpr float frontAxle = 1.0f;
constexpr float rearAxle = -1.0f;

} // namespace

Car::Car(AbstractObject *parent)
    : AbstractObject(parent)
    , m_body(this)
    , m_cabin(&m_body)
    , m_bodyBox(&m_body)
    , m_cabinBox(&m_cabin)
    , m_wheels({{&m_body, frontAxle}, {&m_body, frontAxle}, {&m_body, rearAxle}, {&m_body, rearAxle}}, wheelRadius)
{
    // Each box is scaled, then lifted by its own half height so that it rests
    // on its frame's origin.
    m_bodyBox.localMatrix().scale(1.0f, 0.3f, 2.0f);
    m_cabinBox.localMatrix().scale(0.8f, 0.3f, 1.0f);
    m_bodyBox.localMatrix().translate(0.0f, 1.0f, 0.0f);
    m_cabinBox.localMatrix().translate(0.0f, 1.0f, 0.0f);
    m_body.localMatrix().translate(0.0f, bodyHeight, 0.0f);
    m_cabin.localMatrix().translate(0.0f, cabinHeight, 0.0f);
}

Car::~Car() = default;

void Car::setColor(const QColor &color)
{
    m_bodyBox.setColor(color);
    m_cabinBox.setColor(color);
}

QVector3D Car::position() const
{
    return m_cabinBox.worldMatrix().map(QVector3D(0.0f, 1.0f, 0.0f));
}
