/*
 * Sets up offscreen OpenGL drawing in steps that each need the one before: context, surface,
 * framebuffer, then the drawing state. The first step to fail records its reason and returns,
 * leaving m_valid false and the later pointers null, so check isValid() before drawing.
 */
#include "BenchContext.h"

#include <QSurfaceFormat>

BenchContext::BenchContext(const QSize &size)
    : m_size(size)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(format);
    if (!m_context->create()) {
        m_error = QStringLiteral("QOpenGLContext::create failed");
        return;
    }
    m_surface = std::make_unique<QOffscreenSurface>();
    // The format the context really got, which may differ from the one requested, keeps the two
    // compatible for makeCurrent().
    m_surface->setFormat(m_context->format());
    m_surface->create();
    if (!m_surface->isValid() || !m_context->makeCurrent(m_surface.get())) {
        m_error = QStringLiteral("cannot make the context current on an offscreen surface");
        return;
    }
    m_framebuffer = std::make_unique<QOpenGLFramebufferObject>(
        m_size, QOpenGLFramebufferObject::CombinedDepthStencil);
    if (!m_framebuffer->isValid()) {
        m_error = QStringLiteral("framebuffer object incomplete");
        return;
    }
    bind();
    m_valid = true;
}

BenchContext::~BenchContext()
{
    // Another context may be current by now, and the framebuffer must be freed in its own. The
    // checks cover a constructor that returned early.
    if (m_context && m_surface && m_surface->isValid())
        m_context->makeCurrent(m_surface.get());
    m_framebuffer.reset();
    if (m_context)
        m_context->doneCurrent();
}

void BenchContext::makeCurrent()
{
    m_context->makeCurrent(m_surface.get());
}

void BenchContext::bind()
{
    m_framebuffer->bind();
    QOpenGLFunctions &gl = functions();
    gl.glViewport(0, 0, m_size.width(), m_size.height());
    gl.glEnable(GL_DEPTH_TEST);
    gl.glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void BenchContext::clear()
{
    // Acts on whichever framebuffer is bound, with the clear colour from bind().
    functions().glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
