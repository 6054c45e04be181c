#pragma once

#include "render/DetailLimit.h"
#include "render/GroundCut.h"
#include "render/MeshBuffers.h"

class DrawList;
class MeshProgram;

// Draws the meshes that the draw pass gathered, with whatever program a pass
// brings: each mesh bound with its world matrix and colour, then its
// geometry's buffers. A program that draws only casters leaves the others
// out; one that knows where its shadow falls has the ground cut along it.
// A shape with coarse triangles is drawn from them where the detail limit
// allows.
//
// Owns the meshes' buffers on the GPU; everything needs the GL context
// current, the one they were made in.
class MeshDrawer
{
public:
    void draw(const DrawList &list, MeshProgram &with, const DetailLimit &detail = {});
    MeshBuffers &buffers() { return m_buffers; }
    void releaseGL();

private:
    MeshBuffers m_buffers;
    GroundCut m_groundCut;
};
