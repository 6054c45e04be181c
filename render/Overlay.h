#pragma once

class QSize;

// What is drawn over the finished picture, after the resolve, into the
// target that shows it: sharp, whatever smooths the picture under it. The
// renderer does not own it.
class Overlay
{
public:
    // With the target bound and its viewport set; the size is in device
    // pixels.
    virtual void drawOverlay(const QSize &viewport) = 0;

protected:
    ~Overlay() = default;
};
