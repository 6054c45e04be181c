#pragma once

#include "render/RenderTarget.h"

#include <QSize>
#include <QString>

// How many samples per pixel smooth the picture's edges, decided once for
// the GL there is; 0 for none.
struct Antialiasing
{
    int samples = 0;

    bool isOn() const { return samples > 0; }
    bool operator==(const Antialiasing &other) const { return samples == other.samples; }

    // The choice for a GL, from its renderer's name (GL_RENDERER) and the
    // most samples it takes (GL_MAX_SAMPLES). A hardware GL takes 8 samples
    // where it can, or 4; a software one pays for every sample on the CPU
    // and takes 4, the fewest that smooth enough (llvmpipe takes no other
    // count). A GL with fewer than 4 gets none. Without wanted, none.
    static Antialiasing choose(bool wanted, const QString &renderer, int maxSamples);
    // The choice for the current context: none where it has no framebuffer
    // objects (before OpenGL 3.0 without GL_ARB_framebuffer_object).
    static Antialiasing forCurrentContext(bool wanted);
    // Mesa's software rasterisers, zink over lavapipe included.
    static bool isSoftwareRenderer(const QString &renderer);
    // What `mavle --gl-info` says of it.
    QString describe() const;
};

// Where the colour pass draws, and the resolve that brings its picture into
// the target that shows it (the window's framebuffer, or a framebuffer
// object). With antialiasing, a multisampled framebuffer of the target's
// size, averaged into the target with glBlitFramebuffer; without, the pass
// draws straight into the target, exactly as without a picture target.
//
// Where this GL cannot make the multisampled framebuffer complete, it says
// so once and the pass draws straight into the target: the antialiasing is
// then off until set again.
//
// Everything but the constructor and the setter needs the GL context
// current, the one the target's objects were made in. They are made on the
// first begin() and freed by releaseGL(), or by the destructor if a context
// is current then.
class PictureTarget
{
public:
    PictureTarget() = default;
    ~PictureTarget();

    PictureTarget(const PictureTarget &) = delete;
    PictureTarget &operator=(const PictureTarget &) = delete;

    // Takes effect on the next begin().
    void setAntialiasing(const Antialiasing &antialiasing) { m_wanted = antialiasing; }
    const Antialiasing &antialiasing() const { return m_wanted; }

    // Before the colour pass: the framebuffer it draws into for the output,
    // made or made again to the output's size where needed.
    unsigned int begin(const RenderTarget &output);
    // After the colour pass: the picture into the output's framebuffer,
    // which is left bound.
    void resolve(const RenderTarget &output);

    // The GL objects go; the next begin() makes them again.
    void releaseGL();

private:
    void make(const QSize &size);

    Antialiasing m_wanted;
    // What the GL objects were made for.
    Antialiasing m_made;
    QSize m_madeSize;
    unsigned int m_framebuffer = 0;
    unsigned int m_colour = 0;
    unsigned int m_depth = 0;
};
