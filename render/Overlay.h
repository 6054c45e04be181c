#pragma once

class QSize;
class ScreenQuad;

// What is drawn over the finished picture, after the resolve, into the
// target that shows it: sharp, whatever smooths the picture under it. The
// renderer does not own it.
class Overlay
{
public:
    // With the target bound and its viewport set; the size is in device
    // pixels. The renderer's screen quad draws images over the picture.
    virtual void drawOverlay(const QSize &viewport, ScreenQuad &quad) = 0;

protected:
    ~Overlay() = default;
};
