/*
 * Each wheel gets its fixed shape once in the constructor, and turn rebuilds only the mount
 * beneath it.
 */
#include "machines/Wheels.h"

Wheels::Wheels(std::initializer_list<Place> places, float radius)
{
    m_axleZ.reserve(places.size());
    m_mounts.reserve(places.size());
    m_wheels.reserve(places.size());
    for (const Place &place : places) {
        m_axleZ.push_back(place.axleZ);
        m_mounts.push_back(std::make_unique<AbstractObject>(place.frame));
        m_wheels.push_back(std::make_unique<Cylinder>(m_mounts.back().get()));
    }
    constexpr float halfWidth = 0.1f;
    for (const auto &wheel : m_wheels)
        wheel->localMatrix().scale(radius, halfWidth, radius);
    // This shift is scaled too, so its 1 becomes 0.1 and moves the disc outward by half its width.
    for (const auto &wheel : m_wheels)
        wheel->localMatrix().translate(0.0f, 1.0f, 0.0f);
    for (std::size_t i = 0; i < m_mounts.size(); ++i)
        turn(i, 0.0f);
}

void Wheels::turn(std::size_t index, float degrees)
{
    QMatrix4x4 &local = m_mounts.at(index)->localMatrix();
    local.setToIdentity();
    local.rotate(index % 2 == 0 ? -90.0f : 90.0f, 0.0f, 0.0f, 1.0f);
    local.translate(0.0f, 1.0f, m_axleZ[index]);
    // Turning last spins the mount in place instead of swinging it around the frame.
    local.rotate(degrees, 1.0f, 0.0f, 0.0f);
}
