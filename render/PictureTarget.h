#pragma once

#include "render/ShaderSources.h"

#include <QOpenGLBuffer>
#include <QOpenGLShaderProgram>
#include <QSize>
#include <QString>
#include <memory>

// How the picture's edges are smoothed, decided once for the GL there is.
struct Antialiasing
{
    enum Method {
        // Straight into the framebuffer that shows it: no smoothing.
        None,
        // Into a multisampled framebuffer, averaged into the one that shows
        // it.
        Multisample,
        // Into a texture, then filtered along the edges it finds into the
        // one that shows it.
        EdgeFilter,
    };

    Method method = None;
    // Per pixel, for Multisample.
    int samples = 0;

    bool operator==(const Antialiasing &other) const
    {
        return method == other.method && samples == other.samples;
    }

    // The choice for a GL, from its renderer's name (GL_RENDERER) and the
    // most samples it takes (GL_MAX_SAMPLES). A hardware GL takes 4 samples
    // per pixel; a software one, which pays for every sample on the CPU,
    // filters the finished picture instead, as does a GL with fewer than 4
    // samples. Without wanted, None.
    static Antialiasing choose(bool wanted, const QString &renderer, int maxSamples);
    // The choice for the current context: None where it has no framebuffer
    // objects (before OpenGL 3.0 without GL_ARB_framebuffer_object).
    static Antialiasing forCurrentContext(bool wanted);
    // Mesa's software rasterisers.
    static bool isSoftwareRenderer(const QString &renderer);
    // What `mavle --gl-info` says of it: the method, and the samples.
    QString describe() const;
};

// Where the colour pass draws, and the resolve that brings its picture into
// the framebuffer that shows it (the window's, or whichever is bound when the
// pass begins). Drawn with antialiasing None, the pass draws straight into
// that framebuffer, exactly as without a target.
//
// Everything but the constructor and the setters needs the GL context
// current, the one the target's objects were made in; the GL objects are
// made on the first begin() and freed by releaseGL(), with the context
// current.
class PictureTarget
{
public:
    PictureTarget() = default;
    ~PictureTarget();

    PictureTarget(const PictureTarget &) = delete;
    PictureTarget &operator=(const PictureTarget &) = delete;

    // The edge filter's shaders. Needs no GL context.
    static ShaderSources filterSources();

    // Takes effect on the next begin(); the GL objects of another method
    // are freed then.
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
    // bound at begin(), which is left bound, with the depth test on.
    void resolve();

    // The GL objects go; the next begin() makes them again.
    void releaseGL();

private:
    void make();
    void makeFilter();

    Antialiasing m_wanted;
    // What the GL objects were made for.
    Antialiasing m_made;
    QSize m_size;
    QSize m_madeSize;
    unsigned int m_output = 0;
    unsigned int m_framebuffer = 0;
    unsigned int m_colour = 0;
    unsigned int m_depth = 0;
    // Only for the edge filter: the picture as a texture, and the program
    // and the triangle that filter it over the whole view.
    unsigned int m_texture = 0;
    std::unique_ptr<QOpenGLShaderProgram> m_filter;
    QOpenGLBuffer m_corners;
    int m_cornerLocation = -1;
    int m_pictureLocation = -1;
    int m_texelLocation = -1;
};
