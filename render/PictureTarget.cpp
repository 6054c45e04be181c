#include "render/PictureTarget.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QSurfaceFormat>

#include <algorithm>

namespace {

// Fewer samples than this smooth too little to be worth the multisampled
// framebuffer.
constexpr int hardwareSamples = 4;

// One triangle that covers the whole view: its corners in normalized device
// coordinates.
constexpr float coveringTriangle[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};

QOpenGLExtraFunctions &gl()
{
    return *QOpenGLContext::currentContext()->extraFunctions();
}

} // namespace

Antialiasing Antialiasing::choose(bool wanted, const QString &renderer, int maxSamples)
{
    if (!wanted)
        return {};
    if (isSoftwareRenderer(renderer) || maxSamples < hardwareSamples)
        return {EdgeFilter, 0};
    return {Multisample, hardwareSamples};
}

Antialiasing Antialiasing::forCurrentContext(bool wanted)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    const QSurfaceFormat format = context->format();
    const bool framebuffers = format.version() >= qMakePair(3, 0)
        || context->hasExtension(QByteArrayLiteral("GL_ARB_framebuffer_object"));
    if (!wanted || !framebuffers)
        return {};
    QOpenGLFunctions &f = *context->functions();
    GLint maxSamples = 0;
    f.glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const GLubyte *renderer = f.glGetString(GL_RENDERER);
    return choose(true, renderer ? QString::fromLatin1(reinterpret_cast<const char *>(renderer)) : QString(),
                  maxSamples);
}

bool Antialiasing::isSoftwareRenderer(const QString &renderer)
{
    for (const char *name : {"llvmpipe", "softpipe", "swrast"}) {
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString Antialiasing::describe() const
{
    switch (method) {
    case Multisample:
        return QCoreApplication::translate("Antialiasing", "multisampling, %n samples", nullptr, samples);
    case EdgeFilter:
        return QCoreApplication::translate("Antialiasing", "edge filter over the finished picture");
    case None:
        break;
    }
    return QCoreApplication::translate("Antialiasing", "off");
}

PictureTarget::~PictureTarget()
{
    if (QOpenGLContext::currentContext())
        releaseGL();
}

ShaderSources PictureTarget::filterSources()
{
    return {readShaderSource(QStringLiteral(":/Shaders/EdgeFilter.vs")),
            readShaderSource(QStringLiteral(":/Shaders/EdgeFilter.fs"))};
}

void PictureTarget::begin()
{
    QOpenGLExtraFunctions &f = gl();
    if (m_wanted.method == Antialiasing::None) {
        if (m_framebuffer != 0)
            releaseGL();
        return;
    }
    GLint output = 0;
    f.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &output);
    m_output = GLuint(output);
    if (!(m_made == m_wanted) || m_madeSize != m_size)
        make();
    f.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    f.glViewport(0, 0, m_size.width(), m_size.height());
    f.glEnable(GL_DEPTH_TEST);
}

void PictureTarget::resolve()
{
    if (m_framebuffer == 0)
        return;
    QOpenGLExtraFunctions &f = gl();
    const int width = m_size.width();
    const int height = m_size.height();
    if (m_made.method == Antialiasing::Multisample) {
        f.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
        f.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_output);
        f.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        f.glBindFramebuffer(GL_FRAMEBUFFER, m_output);
        return;
    }
    f.glBindFramebuffer(GL_FRAMEBUFFER, m_output);
    f.glViewport(0, 0, width, height);
    // Every pixel is written, whatever was there and whatever its depth.
    f.glDisable(GL_DEPTH_TEST);
    f.glDisable(GL_BLEND);
    m_filter->bind();
    m_filter->setUniformValue(m_pictureLocation, 0);
    m_filter->setUniformValue(m_texelLocation, 1.0f / float(width), 1.0f / float(height));
    f.glActiveTexture(GL_TEXTURE0);
    f.glBindTexture(GL_TEXTURE_2D, m_texture);
    m_corners.bind();
    m_filter->setAttributeBuffer(m_cornerLocation, GL_FLOAT, 0, 2, 0);
    m_filter->enableAttributeArray(m_cornerLocation);
    m_corners.release();
    f.glDrawArrays(GL_TRIANGLES, 0, 3);
    m_filter->disableAttributeArray(m_cornerLocation);
    f.glBindTexture(GL_TEXTURE_2D, 0);
    m_filter->release();
    f.glEnable(GL_DEPTH_TEST);
}

// A size of 0 still makes a framebuffer, of one pixel: the pass then draws
// nothing that shows, as it would into an empty window.
void PictureTarget::make()
{
    releaseGL();
    QOpenGLExtraFunctions &f = gl();
    const int width = std::max(1, m_size.width());
    const int height = std::max(1, m_size.height());
    f.glGenFramebuffers(1, &m_framebuffer);
    f.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    f.glGenRenderbuffers(1, &m_depth);
    f.glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    if (m_wanted.method == Antialiasing::Multisample) {
        f.glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_wanted.samples, GL_DEPTH_COMPONENT24, width, height);
        f.glGenRenderbuffers(1, &m_colour);
        f.glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
        f.glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_wanted.samples, GL_RGBA8, width, height);
        f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    } else {
        f.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        f.glGenTextures(1, &m_texture);
        f.glBindTexture(GL_TEXTURE_2D, m_texture);
        // Linear: the filter reads between texels along an edge.
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        f.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        f.glBindTexture(GL_TEXTURE_2D, 0);
        f.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
        makeFilter();
    }
    f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    f.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    m_made = m_wanted;
    m_madeSize = m_size;
}

void PictureTarget::makeFilter()
{
    const ShaderSources shaders = filterSources();
    m_filter = std::make_unique<QOpenGLShaderProgram>();
    m_filter->addShaderFromSourceCode(QOpenGLShader::Vertex, shaders.vertex);
    m_filter->addShaderFromSourceCode(QOpenGLShader::Fragment, shaders.fragment);
    m_filter->link();
    m_cornerLocation = m_filter->attributeLocation("corner");
    m_pictureLocation = m_filter->uniformLocation("picture");
    m_texelLocation = m_filter->uniformLocation("texel");
    m_corners.create();
    m_corners.bind();
    m_corners.setUsagePattern(QOpenGLBuffer::StaticDraw);
    m_corners.allocate(coveringTriangle, int(sizeof(coveringTriangle)));
    m_corners.release();
}

void PictureTarget::releaseGL()
{
    if (m_framebuffer == 0)
        return;
    QOpenGLExtraFunctions &f = gl();
    f.glDeleteFramebuffers(1, &m_framebuffer);
    f.glDeleteRenderbuffers(1, &m_depth);
    if (m_colour != 0)
        f.glDeleteRenderbuffers(1, &m_colour);
    if (m_texture != 0)
        f.glDeleteTextures(1, &m_texture);
    m_filter.reset();
    m_corners.destroy();
    m_framebuffer = m_depth = m_colour = m_texture = 0;
    m_made = {};
    m_madeSize = {};
}
