#pragma once

#include <QMatrix4x4>
#include <QVector3D>

#include <cstdint>
#include <vector>

class DrawList;
struct Geometry;

// Leaves out of a draw list the meshes that a view cannot show: those whose
// geometry's box, placed by the mesh's world matrix, lies wholly beyond one
// side of the view's clip volume. The box of each geometry is computed from
// its positions the first time a mesh of it is met and kept by the
// geometry's id, so that a steady picture allocates nothing; a hundred cars
// share a handful of boxes.
//
// A box whose corners straddle the planes stays in, also where it would
// miss the volume's corner: the test errs towards drawing, never towards a
// hole in the picture.
class ViewCull
{
public:
    // A geometry's box in its own coordinates.
    struct Box
    {
        QVector3D low;
        QVector3D high;
    };

    // How far past each side of the clip volume a box still counts as seen,
    // as a share of the volume's half width: room for the still picture's
    // jitter, which moves the picture by up to a pixel.
    static constexpr float margin = 0.02f;

    // Of the meshes in all, in their order, those that may show through
    // the view and projection, into seen (cleared first).
    void select(const DrawList &all, const QMatrix4x4 &viewProjection, DrawList &seen);

    // Whether a box placed by toClip (its own coordinates to clip space)
    // may show.
    static bool mayShow(const Box &box, const QMatrix4x4 &toClip);
    // Whether anything inside the convex hull of the points may show
    // through the view and projection.
    static bool mayShow(const QVector3D *points, int count, const QMatrix4x4 &viewProjection);
    static Box boxOf(const Geometry &geometry);

private:
    const Box &boxFor(const Geometry &geometry);

    struct Entry
    {
        std::uint64_t geometry;
        Box box;
    };
    std::vector<Entry> m_boxes;
};
