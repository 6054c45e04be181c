/*
 * Brings up an OpenGL context in stages, each needing the one before: context, offscreen surface,
 * renderer check, framebuffer object. The first stage that fails leaves its reason in the error
 * text and returns with the fixture still invalid, so later members stay null and callers must
 * test validity before drawing. The read-back methods make the context current themselves, while
 * bind, clear and screenQuad rely on the caller having done so.
 */
#include "support/GLFixture.h"

GLFixture::GLFixture(const QSize &size)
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
    // The format the context really got, which may differ from the one requested, so that the
    // surface is compatible with it.
    m_surface->setFormat(m_context->format());
    m_surface->create();
    if (!m_surface->isValid() || !m_context->makeCurrent(m_surface.get())) {
        m_error = QStringLiteral("cannot make the context current on an offscreen surface");
        return;
    }
    // Mesa falls back to its default driver when the one asked for is not
    // there: a run meant for another driver must not pass on the default.
    const QString expectedRenderer = qEnvironmentVariable("MAVLE_EXPECTED_GL_RENDERER");
    const QString renderer
        = QString::fromLatin1(reinterpret_cast<const char *>(m_context->functions()->glGetString(GL_RENDERER)));
    // With the variable unset the expected name is empty, which every name contains, so any
    // renderer passes.
    if (!renderer.contains(expectedRenderer, Qt::CaseInsensitive)) {
        m_error = QStringLiteral("only %1, where MAVLE_EXPECTED_GL_RENDERER asks for %2").arg(renderer, expectedRenderer);
        return;
    }
    m_framebuffer = std::make_unique<QOpenGLFramebufferObject>(
        m_size, QOpenGLFramebufferObject::CombinedDepthStencil);
    if (!m_framebuffer->isValid()) {
        m_error = QStringLiteral("framebuffer object incomplete");
        return;
    }
    m_valid = true;
}

GLFixture::~GLFixture()
{
    // GL objects can only be freed with their context current, so the quad and framebuffer go
    // before doneCurrent. The null checks cover a constructor that returned early.
    if (m_context && m_surface && m_surface->isValid())
        m_context->makeCurrent(m_surface.get());
    if (m_quad)
        m_quad->releaseGL();
    m_framebuffer.reset();
    if (m_context)
        m_context->doneCurrent();
}

ScreenQuad &GLFixture::screenQuad()
{
    if (!m_quad) {
        m_quad = std::make_unique<ScreenQuad>();
        m_quad->load();
    }
    return *m_quad;
}

void GLFixture::makeCurrent()
{
    m_context->makeCurrent(m_surface.get());
}

void GLFixture::bind()
{
    m_framebuffer->bind();
    QOpenGLFunctions &gl = functions();
    gl.glViewport(0, 0, m_size.width(), m_size.height());
    gl.glEnable(GL_DEPTH_TEST);
    gl.glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void GLFixture::clear()
{
    functions().glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLFixture::beginFrame()
{
    makeCurrent();
    bind();
    clear();
}

QImage GLFixture::grab()
{
    makeCurrent();
    return m_framebuffer->toImage();
}

std::array<int, 4> GLFixture::readPixel(int x, int y)
{
    makeCurrent();
    // Drawing may have left another framebuffer bound, and glReadPixels reads from the bound one.
    m_framebuffer->bind();
    unsigned char bytes[4] = {0, 0, 0, 0};
    QOpenGLFunctions &gl = functions();
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

QByteArray GLFixture::readBuffer(QOpenGLBuffer &buffer)
{
    makeCurrent();
    QByteArray contents;
    if (!buffer.isCreated() || !buffer.bind())
        return contents;
    contents.resize(buffer.size());
    // A failed read gives an empty array, the same as an empty or uncreated buffer.
    if (!contents.isEmpty() && !buffer.read(0, contents.data(), int(contents.size())))
        contents.clear();
    buffer.release();
    return contents;
}
