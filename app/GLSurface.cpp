#include "app/GLSurface.h"

#include "app/GLDebugLog.h"

#include <QExposeEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

GLSurface::GLSurface(Client &client)
    : m_client(client)
{
    setSurfaceType(QSurface::OpenGLSurface);
    setFlags(flags() | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    setFormat(viewFormat());
}

GLSurface::~GLSurface() = default;

QSurfaceFormat GLSurface::viewFormat()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    // Opaque: the shader's alpha is below 1 where the light is weak, and a
    // compositor that blends would let the desktop show through there.
    format.setAlphaBufferSize(0);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    if (GLDebugLog::isRequested())
        GLDebugLog::request(format);
    return format;
}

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

// Tried once: a context that cannot be made, or a client that cannot use
// it, fails the same way the next time.
bool GLSurface::initialize()
{
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(requestedFormat());
    if (!m_context->create() || !m_context->makeCurrent(this)) {
        m_failed = true;
        m_client.contextFailed();
        return false;
    }
    if (GLDebugLog::isRequested()) {
        m_debugLog = new GLDebugLog(this);
        m_debugLog->start();
    }
    m_failed = !m_client.initializeGL();
    return !m_failed;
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
    if (m_failed || !isShown())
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
    if (m_context->format().hasAlpha())
        makeOpaque();
    m_context->swapBuffers(this);
    emit frameSwapped();
}

// Qt gives a context an alpha channel even when none was asked for where it
// draws the window decorations itself (Wayland). What the client leaves in it
// would reach the compositor, and the desktop would show through wherever it
// is below 1, as it is where the light is weak. So it is filled with 1
// before the frame is shown; the client's colours and GL state stay as they
// were.
void GLSurface::makeOpaque()
{
    QOpenGLFunctions *gl = m_context->functions();
    GLfloat clearColor[4];
    GLboolean writeMask[4];
    gl->glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    gl->glGetBooleanv(GL_COLOR_WRITEMASK, writeMask);
    gl->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glColorMask(writeMask[0], writeMask[1], writeMask[2], writeMask[3]);
    gl->glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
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
