#pragma once

#include "render/MeshBuffers.h"
#include "render/MeshProgram.h"

#include <array>

class Mesh;

// The ground drawn with a program that knows where its shadow can fall: the
// square is cut along that footprint's bounds into three by three cells, the
// middle one drawn with the shadow looked up, the eight around it in one
// more draw without. The cells share their corners, so that the two draws
// meet without a gap or an overlap, and a flat square is lit alike however
// it is cut. Only a square from -1 to 1 in x and z at y = 0 (the plane's
// geometry) is cut so.
//
// Everything but footprintBounds() needs the GL context current, the one the
// cut's buffers were made in.
class GroundCut
{
public:
    // The rectangle of the square, in its own x and z, that holds where the
    // footprint meets its plane, clipped to the square: low x, high x, low
    // z, high z. Empty (a low above its high) where the footprint misses
    // the square; the whole square where the light runs along its plane.
    using Bounds = std::array<float, 4>;
    static Bounds footprintBounds(const MeshProgram::ShadowFootprint &footprint, const QMatrix4x4 &squareToWorld);

    // Draws the square with the program, as the footprint cuts it.
    void draw(const Mesh &square, MeshProgram &with, const MeshProgram::ShadowFootprint &footprint,
              BufferSet &whole);
    void releaseGL();

private:
    // Puts the cut lines where the bounds are, writing the cells' corners
    // when they moved.
    void cutAt(const Bounds &bounds);

    BufferSet m_cells;
    Bounds m_cut{};
};
