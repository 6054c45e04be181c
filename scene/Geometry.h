#pragma once

#include <QVector3D>
#include <QVector>

#include <atomic>
#include <cstdint>

// A shape's triangles as plain data: positions, one normal each, and an
// indexed triangle list. Every mesh of one shape points at the same
// geometry, built once and never changed; the renderer hands it to the GPU
// once per context, so a hundred cubes cost one buffer set.
//
// Every shape fits in the box from -1 to 1 on each axis of its own
// coordinates.
struct Geometry
{
    QVector<QVector3D> positions;
    QVector<QVector3D> normals;
    QVector<unsigned int> indices;
    // Which geometry this is, for the GPU's copy of it: never the same for
    // two geometries made in a run, even where one lives where another did.
    const std::uint64_t id = nextId();
    // A coarser triangle list over the same positions, for where the shape
    // is drawn small (none when empty), and how far its surface lies at
    // most from the shape's own, in the shape's coordinates.
    QVector<unsigned int> coarseIndices = {};
    float coarseError = 0.0f;

    int indexCount() const { return int(indices.size()); }

    static std::uint64_t nextId()
    {
        static std::atomic<std::uint64_t> next{1};
        return next++;
    }
};
