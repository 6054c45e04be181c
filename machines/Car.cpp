#include "machines/Car.h"

namespace {

// The wheel radius: the body rests on the wheel axles.
constexpr float bodyHeight = 0.3f;
constexpr float cabinHeight = 0.6f;

} // namespace

Car::Car(AbstractObject *parent)
    : AbstractObject(parent)
    , m_body(this)
    , m_cabin(&m_body)
    , m_bodyBox(&m_body)
    , m_cabinBox(&m_cabin)
{
    // Each box is scaled, then lifted by its own half height so that it rests
    // on its frame's origin.
    m_bodyBox.localMatrix().scale(1.0f, 0.3f, 2.0f);
    m_cabinBox.localMatrix().scale(0.8f, 0.3f, 1.0f);
    m_bodyBox.localMatrix().translate(0.0f, 1.0f, 0.0f);
    m_cabinBox.localMatrix().translate(0.0f, 1.0f, 0.0f);
    m_body.localMatrix().translate(0.0f, bodyHeight, 0.0f);
    m_cabin.localMatrix().translate(0.0f, cabinHeight, 0.0f);

    m_wheelMounts.reserve(wheelCount);
    m_wheels.reserve(wheelCount);
    for (int i = 0; i < wheelCount; ++i) {
        m_wheelMounts.push_back(std::make_unique<AbstractObject>(&m_body));
        m_wheels.push_back(std::make_unique<Cylinder>(m_wheelMounts.back().get()));
    }
    for (const auto &wheel : m_wheels)
        wheel->localMatrix().scale(0.3f, 0.1f, 0.3f);
    for (const auto &wheel : m_wheels)
        wheel->localMatrix().translate(0.0f, 1.0f, 0.0f);

    // A mount's y axis, the wheel's axle, points away from the body: to +x
    // for the even mounts and to -x for the odd ones.
    for (std::size_t i = 0; i < m_wheelMounts.size(); ++i)
        m_wheelMounts[i]->localMatrix().rotate(i % 2 == 0 ? -90.0f : 90.0f, 0.0f, 0.0f, 1.0f);
    constexpr float frontAxle = 1.0f;
    constexpr float rearAxle = -1.0f;
    m_wheelMounts[0]->localMatrix().translate(0.0f, 1.0f, frontAxle);
    m_wheelMounts[1]->localMatrix().translate(0.0f, 1.0f, frontAxle);
    m_wheelMounts[2]->localMatrix().translate(0.0f, 1.0f, rearAxle);
    m_wheelMounts[3]->localMatrix().translate(0.0f, 1.0f, rearAxle);
}

Car::~Car() = default;

QVector3D Car::position() const
{
    return m_cabinBox.worldMatrix().map(QVector3D(0.0f, 1.0f, 0.0f));
}
