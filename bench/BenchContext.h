#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSize>
#include <QString>
#include <memory>

// A current OpenGL context drawing into a framebuffer object of a given size
// with a 24-bit depth buffer: where the benchmarks build, update and draw the
// yard with the view's own code.
class BenchContext
{
public:
    explicit BenchContext(const QSize &size);
    ~BenchContext();

    BenchContext(const BenchContext &) = delete;
    BenchContext &operator=(const BenchContext &) = delete;

    // False, with the reason in error(), when no context could be made.
    bool isValid() const { return m_valid; }
    const QString &error() const { return m_error; }
    QSize size() const { return m_size; }

    void makeCurrent();
    QOpenGLFunctions &functions() { return *m_context->functions(); }
    // Binds the framebuffer and sets the viewport and the depth test, as the
    // view does once.
    void bind();
    // Clears colour and depth, as the view does at the start of a frame.
    void clear();

private:
    QSize m_size;
    bool m_valid = false;
    QString m_error;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLFramebufferObject> m_framebuffer;
};
