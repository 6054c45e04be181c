#pragma once

#include "render/MovingQuality.h"
#include "render/Renderer.h"

// Moving pictures at either level, whatever this machine's frames cost: the
// renderer is told of frames that cost what a graphics card's or a slow
// machine's would.

// A frame's budget at 60 frames a second, in milliseconds.
constexpr double movingFrameBudget = 1000.0 / 60.0;

// A motion of frames that cost almost nothing: the next moving pictures are
// drawn at the full level, multisampled where the quality and the GL have it.
inline void raiseMovingLevel(Renderer &renderer)
{
    for (int frame = 0; frame < MovingQuality::framesJudged; ++frame)
        renderer.movingFrameDrawn(0.5, movingFrameBudget);
    renderer.motionEnded(movingFrameBudget);
}

// Frames that each take far longer than the budget: the next moving pictures
// are drawn with one sample a pixel.
inline void reduceMovingLevel(Renderer &renderer)
{
    for (int frame = 0; frame < MovingQuality::framesJudged; ++frame)
        renderer.movingFrameDrawn(10.0 * movingFrameBudget, movingFrameBudget);
}
