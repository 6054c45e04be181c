#pragma once

#include "render/RenderTarget.h"
#include "render/ScreenQuad.h"
#include "support/Skip.h"

#include <QByteArray>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPoint>
#include <QSize>
#include <array>
#include <memory>

// A current OpenGL context on an offscreen surface, drawing into a
// framebuffer object with a 24-bit depth buffer: what a GL test needs to
// upload meshes, render with the real shaders and read back what the GPU
// holds, and where the benchmarks build, update and draw the yard with the
// view's own code.
class GLFixture
{
public:
    explicit GLFixture(const QSize &size = QSize(64, 64));
    ~GLFixture();

    GLFixture(const GLFixture &) = delete;
    GLFixture &operator=(const GLFixture &) = delete;

    // False, with the reason in error(), when no context could be made, or
    // its renderer's name does not contain MAVLE_EXPECTED_GL_RENDERER.
    bool isValid() const { return m_valid; }
    const QString &error() const { return m_error; }

    void makeCurrent();
    QOpenGLFunctions &functions() { return *m_context->functions(); }
    QOpenGLContext &context() { return *m_context; }
    QOpenGLFramebufferObject &framebuffer() { return *m_framebuffer; }
    QSize size() const { return m_size; }

    // In the current context: binds the framebuffer and sets the viewport,
    // the depth test and the clear colour (black, alpha 0), as the view does
    // once.
    void bind();
    // Clears colour and depth, as the view does at the start of a frame.
    void clear();
    // makeCurrent(), bind() and clear(): a fresh frame.
    void beginFrame();
    // The framebuffer and its whole size, for the program's frame to draw
    // into.
    RenderTarget target() const { return {m_framebuffer->handle(), m_size}; }
    QImage grab();

    // The four bytes (red, green, blue, alpha) that the framebuffer holds at
    // pixel (x, y), counted from the bottom-left corner as OpenGL counts
    // them. Unlike grab(), nothing is converted or un-premultiplied.
    std::array<int, 4> readPixel(int x, int y);
    std::array<int, 4> readPixel(const QPoint &pixel) { return readPixel(pixel.x(), pixel.y()); }
    // The whole contents of a GPU buffer, read back from the GPU.
    QByteArray readBuffer(QOpenGLBuffer &buffer);
    // The renderer's screen quad in this context, loaded when first asked
    // for: what the key help is drawn with.
    ScreenQuad &screenQuad();

private:
    QSize m_size;
    bool m_valid = false;
    QString m_error;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOpenGLFramebufferObject> m_framebuffer;
    std::unique_ptr<ScreenQuad> m_quad;
};

// Skips the calling test function when the fixture has no context, or fails
// it where skips are failures (support/Skip.h).
#define GLFIXTURE_REQUIRE(fixture)                                                 \
    do {                                                                           \
        if (!(fixture).isValid())                                                  \
            MAVLE_SKIP(QStringLiteral("no OpenGL context: ") + (fixture).error()); \
    } while (false)
