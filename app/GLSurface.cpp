#include "app/GLSurface.h"

#include <QExposeEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>

GLSurface::GLSurface(Client &client)
    : m_client(client)
{
    setSurfaceType(QSurface::OpenGLSurface);
    setFlags(flags() | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    setFormat(format);
}

GLSurface::~GLSurface() = default;

bool GLSurface::isValid() const
{
    return m_context && m_context->isValid();
}

bool GLSurface::makeCurrent()
{
    return isValid() && m_context->makeCurrent(this);
}

void GLSurface::doneCurrent()
{
    if (m_context)
        m_context->doneCurrent();
}

bool GLSurface::initialize()
{
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(requestedFormat());
    if (!m_context->create() || !m_context->makeCurrent(this))
        return false;
    m_client.initializeGL();
    return true;
}

// An embedded surface may still call itself exposed while the window it is
// in is minimized.
bool GLSurface::isShown() const
{
    const QWindow *top = this;
    while (top->parent())
        top = top->parent();
    return isExposed() && !(top->windowStates() & Qt::WindowMinimized);
}

void GLSurface::render()
{
    if (!isShown())
        return;
    if (!m_context) {
        if (!initialize())
            return;
    } else if (!m_context->makeCurrent(this)) {
        return;
    }
    const QSize pixelSize = size() * devicePixelRatio();
    if (pixelSize != m_pixelSize) {
        m_pixelSize = pixelSize;
        m_client.resizeGL(pixelSize.width(), pixelSize.height());
    }
    m_client.paintGL();
    m_context->swapBuffers(this);
    emit frameSwapped();
}

// Showing, uncovering and resizing each draw a frame at once, so the window
// never shows stale or unscaled contents.
void GLSurface::exposeEvent(QExposeEvent *)
{
    render();
}

void GLSurface::resizeEvent(QResizeEvent *)
{
    render();
}
