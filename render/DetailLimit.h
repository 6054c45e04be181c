#pragma once

#include <QMatrix4x4>
#include <QSize>

// Where a shape may be drawn from its coarse triangles in place of its own:
// where the farthest those lie from its surface comes to no more than
// largestError pixels of the picture (or texels of a shadow map). The
// default limit draws every shape exactly.
class DetailLimit
{
public:
    static constexpr float largestError = 0.5f;

    DetailLimit() = default;
    // For a view and projection (perspective or orthographic) onto a target
    // of so many pixels.
    DetailLimit(const QMatrix4x4 &viewProjection, const QSize &pixels);

    // Whether a shape of the given coarse error (in its own coordinates),
    // placed by the world matrix, may be drawn coarse.
    bool allowsCoarse(const QMatrix4x4 &world, float error) const;

private:
    QMatrix4x4 m_viewProjection;
    // Half the target's width and height in pixels; none draws exactly.
    float m_halfWidth = 0.0f;
    float m_halfHeight = 0.0f;
};
