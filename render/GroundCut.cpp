/*
 * Draws the ground square in one or two draws, so that the shadow is looked up only around where
 * it can fall. draw() has footprintBounds() turn the footprint into a rectangle on the square,
 * then either draws the square whole with one binding or has cutAt() place that rectangle in a
 * four by four grid of corners. The indices are written once, middle cell first, and only the
 * positions change as the rectangle moves.
 */
#include "render/GroundCut.h"

#include "scene/Mesh.h"

#include <QPointF>
#include <QVector3D>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The corners of the cells: four lines each way, x fastest.
constexpr int lines = 4;
constexpr int corners = lines * lines;
// Two triangles a cell; the middle cell's first, then the eight around it.
constexpr int middleIndices = 6;
constexpr int ringIndices = 8 * 6;

int corner(int x, int z)
{
    return z * lines + x;
}

} // namespace

// The map's x and y are linear in the square's own x and z: the reach's
// corners, taken back to the square, span a parallelogram, and the bounds
// are its box.
GroundCut::Bounds GroundCut::footprintBounds(const MeshProgram::ShadowFootprint &footprint,
                                             const QMatrix4x4 &squareToWorld)
{
    // The square lies at y = 0, so only the x and z columns and the translation are read.
    const QMatrix4x4 toMap = footprint.toMap * squareToWorld;
    const float a = toMap(0, 0);
    const float b = toMap(0, 2);
    const float c = toMap(1, 0);
    const float d = toMap(1, 2);
    const float determinant = a * d - b * c;
    // A light along the plane: every point of it maps to one line.
    constexpr float alongThePlane = 1e-6f;
    // The determinant is made of products of two entries, so it is measured against the largest
    // entry squared, and the test does not depend on the map's scale. A matrix of zeros is caught
    // too, which keeps the divisions below from a zero.
    const float scale = std::max({std::abs(a), std::abs(b), std::abs(c), std::abs(d)});
    if (std::abs(determinant) <= alongThePlane * scale * scale)
        return {-1.0f, 1.0f, -1.0f, 1.0f};

    const QRectF &reach = footprint.reach;
    Bounds bounds{std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    for (const QPointF &p : {reach.topLeft(), reach.topRight(), reach.bottomLeft(), reach.bottomRight()}) {
        const float s = float(p.x()) - toMap(0, 3);
        const float t = float(p.y()) - toMap(1, 3);
        const float x = (d * s - b * t) / determinant;
        const float z = (a * t - c * s) / determinant;
        bounds[0] = std::min(bounds[0], x);
        bounds[1] = std::max(bounds[1], x);
        bounds[2] = std::min(bounds[2], z);
        bounds[3] = std::max(bounds[3], z);
    }
    // A footprint off the square collapses onto an edge: x from 1.5 to 2 becomes 1 to 1, which
    // draw() takes as empty because it tests with >=.
    for (float &bound : bounds)
        bound = std::clamp(bound, -1.0f, 1.0f);
    return bounds;
}

void GroundCut::draw(const Mesh &square, MeshProgram &with, const MeshProgram::ShadowFootprint &footprint,
                     BufferSet &whole)
{
    const Bounds bounds = footprintBounds(footprint, square.worldMatrix());
    if (bounds[0] >= bounds[1] || bounds[2] >= bounds[3]) {
        whole.draw(with.bindUnshadowed(square.worldMatrix(), square.color()), 0, whole.indexCount());
    } else if (bounds == Bounds{-1.0f, 1.0f, -1.0f, 1.0f}) {
        whole.draw(with.bindObject(square.worldMatrix(), square.color()), 0, whole.indexCount());
    } else {
        cutAt(bounds);
        m_cells.draw(with.bindObject(square.worldMatrix(), square.color()), 0, middleIndices);
        // Ends the shadowed binding before the program is bound without the shadow; the release at
        // the end serves the last binding in all three cases.
        with.release();
        m_cells.draw(with.bindUnshadowed(square.worldMatrix(), square.color()), middleIndices, ringIndices);
    }
    with.release();
}

void GroundCut::cutAt(const Bounds &bounds)
{
    if (!m_cells.isCreated()) {
        std::array<QVector3D, corners> normals;
        normals.fill(QVector3D(0, 1, 0));
        std::array<unsigned int, middleIndices + ringIndices> indices{};
        int next = 0;
        const auto addCell = [&indices, &next](int x, int z) {
            // As the whole square's: counter-clockwise seen from above.
            for (const int c : {corner(x, z), corner(x, z + 1), corner(x + 1, z + 1), corner(x, z),
                                corner(x + 1, z + 1), corner(x + 1, z)})
                indices[std::size_t(next++)] = unsigned(c);
        };
        addCell(1, 1);
        for (int z = 0; z < lines - 1; ++z)
            for (int x = 0; x < lines - 1; ++x)
                if (x != 1 || z != 1)
                    addCell(x, z);
        m_cells.reserve(normals.data(), corners, indices.data(), int(indices.size()));
        // A cut that reaches here has its lows below its highs, so it never equals all zeros, and
        // new buffers are sure to get their positions below.
        m_cut = Bounds{};
    }
    if (bounds == m_cut)
        return;
    m_cut = bounds;
    // With bounds -0.5, 0.25, -1, 1 the x lines are -1, -0.5, 0.25, 1 and the z lines -1, -1, 1,
    // 1: the outer rows have no area and draw nothing.
    const std::array<float, lines> xs{-1.0f, bounds[0], bounds[1], 1.0f};
    const std::array<float, lines> zs{-1.0f, bounds[2], bounds[3], 1.0f};
    std::array<QVector3D, corners> positions;
    for (int z = 0; z < lines; ++z)
        for (int x = 0; x < lines; ++x)
            positions[std::size_t(corner(x, z))] = QVector3D(xs[std::size_t(x)], 0.0f, zs[std::size_t(z)]);
    m_cells.writePositions(positions.data(), corners);
}

void GroundCut::releaseGL()
{
    m_cells.releaseGL();
    m_cut = Bounds{};
}
