#pragma once

#include <QColor>
#include <QSize>

// Where a frame's picture goes: a framebuffer (the window's own, or a
// framebuffer object), the size of its viewport in pixels, and the colour
// that is left where nothing is drawn.
struct RenderTarget
{
    unsigned int framebuffer = 0;
    QSize size;
    // The yard's sky: black, and of alpha 0 as no light reaches it.
    QColor background = QColor(0, 0, 0, 0);
};
