#pragma once

#include "render/RenderTarget.h"

#include <QPointF>
#include <QSize>

class ScreenQuad;

// The refined picture of a yard that stands still: pictures drawn through
// projections moved by a fraction of a pixel, each in its own direction,
// averaged into a framebuffer of floating-point colour. Each pixel then holds
// the mean of samplesPerPixel points spread over it, where multisampling
// takes at most a few; the shading is worked out at every one of them.
//
// The camera's projection is never touched: the shift is applied to what
// the colour pass draws, so the yard's own numbers (what the hook guide looks
// for, the cameras' matrices) stay those of the moving picture.
//
// Everything but the constructor and the queries needs the GL context
// current, the one the objects were made in. They are made by load() and on
// the first sample for a size, and freed by releaseGL(), or by the
// destructor if a context is current then.
class StillPicture
{
public:
    // Points a pixel: the standard 16-sample pattern, as graphics cards
    // place them for multisampling, spread over the pixel with no two in a
    // row or a column. Against the picture drawn at twice the size, eight
    // leave 0.7 of the pixels that multisampling with four leaves off it,
    // sixteen about half.
    static constexpr int samplesPerPixel = 16;

    StillPicture();
    ~StillPicture();

    StillPicture(const StillPicture &) = delete;
    StillPicture &operator=(const StillPicture &) = delete;

    // Where the sample of the given number lies in its pixel, in pixels from
    // its centre (x right, y up), each within half a pixel.
    static QPointF jitter(int sample);

    // Whether the current context has the framebuffer objects and the
    // floating-point colour that the average needs.
    static bool suitsCurrentContext();
    // False where this GL has no framebuffer objects or floating-point
    // colour to average into.
    bool load();
    bool isLoaded() const { return m_loaded; }
    void releaseGL();

    // The samples averaged so far; the picture is refined once all are in.
    int samples() const { return m_samples; }
    bool isRefined() const { return m_samples >= samplesPerPixel; }
    // Of the output's size: a picture of another size holds nothing.
    bool holdsSamplesFor(const QSize &size) const { return m_samples > 0 && m_size == size; }
    // Throws the samples away: the yard looks different now.
    void discard() { m_samples = 0; }

    // Before a sample's colour pass: the framebuffer it draws into, of the
    // output's size, one sample a pixel; 0 where it cannot be made here.
    unsigned int beginSample(const QSize &size);
    // After it: the sample into the average, drawn with the quad.
    void addSample(ScreenQuad &quad);
    // The average so far into the output's framebuffer, which is left bound.
    void show(const RenderTarget &output);

private:
    bool make(const QSize &size);
    void freeTargets();

    bool m_loaded = false;
    bool m_failed = false;

    QSize m_size;
    int m_samples = 0;
    unsigned int m_sampleFramebuffer = 0;
    unsigned int m_sampleColour = 0;
    unsigned int m_sampleDepth = 0;
    unsigned int m_averageFramebuffer = 0;
    unsigned int m_averageColour = 0;
};
