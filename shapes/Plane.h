#pragma once

#include "render/Mesh.h"

#include <array>

// The square from -1 to 1 in x and z at y = 0, facing up.
//
// Drawn with a program that knows where its shadow can fall, the square is
// cut along that footprint's bounds into three by three cells: the middle
// one is drawn with the shadow looked up, the eight around it in one more
// draw without. The cells share their corners, so that the two draws meet
// without a gap or an overlap, and a flat square is lit alike however it is
// cut.
class Plane : public Mesh
{
public:
    explicit Plane(AbstractObject *parent);
    ~Plane() override;

    float hitDistance(const QVector3D &origin, const QVector3D &direction) const override;

    // The rectangle of the square, in its own x and z, that holds where the
    // footprint meets its plane, clipped to the square: low x, high x, low
    // z, high z. Empty (a low above its high) where the footprint misses
    // the square; the whole square where the light runs along its plane.
    using Bounds = std::array<float, 4>;
    Bounds footprintBounds(const MeshProgram::ShadowFootprint &footprint) const;

protected:
    void drawSelf(MeshProgram &with) override;

private:
    // Puts the cut lines where the bounds are, uploading the cells' corners
    // when they moved.
    void cutAt(const Bounds &bounds);

    QOpenGLBuffer m_cutVertices;
    QOpenGLBuffer m_cutNormals;
    QOpenGLBuffer m_cutIndices;
    Bounds m_cut{};
};
