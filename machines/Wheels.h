#pragma once

#include "scene/AbstractObject.h"
#include "shapes/Cylinder.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

// The disc wheels of a machine, each on a mount node of its own: one mount
// and one wheel per place, created on the heap in the order of the places
// (a mount, then its wheel) and deleted with the set, wheels first.
//
// A mount's y axis, the wheel's axle, points away from the body: to +x for
// the even places and to -x for the odd ones. Its x axis is then vertical,
// which is what a wheel steers about. Each wheel is 0.2 wide and lies from
// its mount's origin outward, its lowest point one radius below the axle.
class Wheels
{
public:
    // The frame that carries a wheel's mount, and where the axle lies along
    // that frame's z axis, one unit out from the frame's centre line.
    struct Place
    {
        AbstractObject *frame;
        float axleZ;
    };

    Wheels(std::initializer_list<Place> places, float radius);

    Wheels(const Wheels &) = delete;
    Wheels &operator=(const Wheels &) = delete;

    std::size_t size() const { return m_mounts.size(); }
    const AbstractObject &mount(std::size_t index) const { return *m_mounts.at(index); }
    const Cylinder &wheel(std::size_t index) const { return *m_wheels.at(index); }
    Cylinder &wheel(std::size_t index) { return *m_wheels.at(index); }

    // Rebuilds a mount at its place, turned about its own x axis by the
    // angle; since that axis points down on even mounts and up on odd ones,
    // the same turn about the vertical takes opposite angles on the two.
    void turn(std::size_t index, float degrees);

private:
    std::vector<float> m_axleZ;
    // The wheels go before their mounts; no node's destructor touches
    // another node, so the order is a matter of tidiness only.
    std::vector<std::unique_ptr<AbstractObject>> m_mounts;
    std::vector<std::unique_ptr<Cylinder>> m_wheels;
};
