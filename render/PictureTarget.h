#pragma once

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
// the framebuffer that shows it (the window's, or whichever is bound when the
// pass begins). With antialiasing, a multisampled framebuffer of the
// picture's size, averaged into that one with glBlitFramebuffer; without,
// the pass draws straight into that framebuffer, exactly as without a
// target.
//
// Everything but the constructor and the setters needs the GL context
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
    // The picture's size in device pixels, the viewport's; the objects
    // follow it on the next begin().
    void resize(const QSize &size) { m_size = size; }
    QSize size() const { return m_size; }

    // Before the colour pass: binds where it draws, with the viewport and
    // the depth test it needs. Remembers the framebuffer bound until then
    // as the one to resolve into.
    void begin();
    // After the colour pass: the picture into the framebuffer that was
    // bound at begin(), which is left bound.
    void resolve();

    // The GL objects go; the next begin() makes them again.
    void releaseGL();

private:
    void make();

    Antialiasing m_wanted;
    // What the GL objects were made for.
    Antialiasing m_made;
    QSize m_size;
    QSize m_madeSize;
    unsigned int m_output = 0;
    unsigned int m_framebuffer = 0;
    unsigned int m_colour = 0;
    unsigned int m_depth = 0;
};
