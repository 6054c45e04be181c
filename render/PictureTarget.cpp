/*
 * Chooses a sample count for the GL at hand and keeps a multisampled framebuffer that matches it
 * and the output's size. begin() compares what is wanted with what was made, rebuilds on a
 * difference and returns the framebuffer to draw into; resolve() then brings that picture into the
 * output. A framebuffer name of 0 means that nothing is made, and drawing goes straight to the
 * output. resolve() takes its rectangle from the output it is given, so it has to get the one
 * begin() got.
 */
#include "render/PictureTarget.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QSurfaceFormat>

#include <algorithm>

namespace {

// Fewer samples than this smooth too little: against a picture drawn at
// twice the size and filtered down, 4 halve the pixels that differ.
constexpr int fewestSamples = 4;
constexpr int hardwareSamples = 8;

QOpenGLExtraFunctions &gl()
{
    return *QOpenGLContext::currentContext()->extraFunctions();
}

} // namespace

Antialiasing Antialiasing::choose(bool wanted, const QString &renderer, int maxSamples)
{
    if (!wanted || maxSamples < fewestSamples)
        return {};
    if (isSoftwareRenderer(renderer))
        return {fewestSamples};
    // The maximum is at least 4 here, so the result lies between 4 and 8: 16 gives 8, and 6 gives
    // 6.
    return {std::min(maxSamples, hardwareSamples)};
}

Antialiasing Antialiasing::forCurrentContext(bool wanted)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    // Versions compare as pairs, major number first: 3.0 passes, while 2.1 needs the extension.
    const bool framebuffers = context->format().version() >= qMakePair(3, 0)
                              || context->hasExtension(QByteArrayLiteral("GL_ARB_framebuffer_object"));
    if (!wanted || !framebuffers)
        return {};
    QOpenGLFunctions &f = *context->functions();
    // Starts at 0 so that a query that writes nothing ends in no antialiasing.
    GLint maxSamples = 0;
    f.glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const GLubyte *renderer = f.glGetString(GL_RENDERER);
    return choose(true, renderer ? QString::fromLatin1(reinterpret_cast<const char *>(renderer)) : QString(),
                  maxSamples);
}

bool Antialiasing::isSoftwareRenderer(const QString &renderer)
{
    // Looked for anywhere within the name, since a driver may put other details around it.
    for (const char *name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString Antialiasing::describe() const
{
    if (!isOn())
        return QCoreApplication::translate("Antialiasing", "off");
    return QCoreApplication::translate("Antialiasing", "multisampling, %1 samples").arg(samples);
}

PictureTarget::~PictureTarget()
{
    // gl() dereferences the current context, so without one the deletion has to be left out.
    if (QOpenGLContext::currentContext())
        releaseGL();
}

unsigned int PictureTarget::begin(const RenderTarget &output)
{
    // The setter touches no GL, so a framebuffer that is no longer wanted is freed here, at the
    // next picture.
    if (!m_wanted.isOn()) {
        releaseGL();
        return output.framebuffer;
    }
    if (!(m_made == m_wanted) || m_madeSize != output.size)
        make(output.size);
    // make() leaves the name at 0 when it fails, and this same picture then already goes straight
    // to the output.
    return m_framebuffer != 0 ? m_framebuffer : output.framebuffer;
}

void PictureTarget::resolve(const RenderTarget &output)
{
    QOpenGLExtraFunctions &f = gl();
    if (m_framebuffer != 0) {
        const int width = output.size.width();
        const int height = output.size.height();
        f.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
        f.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, output.framebuffer);
        // GL averages the samples during the blit, and for a multisampled source it wants both
        // rectangles of the same size. Depth is not carried over.
        f.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // Sets the read and draw bindings together, also when there was nothing to blit.
    f.glBindFramebuffer(GL_FRAMEBUFFER, output.framebuffer);
}

// A size of 0 still makes a framebuffer, of one pixel: the pass then draws
// nothing that shows, as it would into an empty window.
void PictureTarget::make(const QSize &size)
{
    releaseGL();
    QOpenGLExtraFunctions &f = gl();
    const int width = std::max(1, size.width());
    const int height = std::max(1, size.height());
    f.glGenFramebuffers(1, &m_framebuffer);
    f.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    f.glGenRenderbuffers(1, &m_colour);
    f.glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    f.glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_wanted.samples, GL_RGBA8, width, height);
    f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    f.glGenRenderbuffers(1, &m_depth);
    f.glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    // The depth buffer needs the same sample count as the colour buffer, or the framebuffer is not
    // complete.
    f.glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_wanted.samples, GL_DEPTH_COMPONENT24, width, height);
    f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    f.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const GLenum status = f.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // Drawn straight from now on, rather than into a framebuffer that
        // takes nothing; asked again only with a new choice.
        qWarning("The smoothed picture cannot be drawn on this OpenGL (framebuffer status 0x%x): its edges are "
                 "not smoothed.",
                 status);
        releaseGL();
        // With the wish cleared, the next begin() takes its branch without antialiasing, so
        // neither the attempt nor the warning comes back with every picture.
        m_wanted = {};
        return;
    }
    m_made = m_wanted;
    // The size as asked for, not as clamped: noting 1 by 1 for an output of 0 by 0 would make
    // begin() see a difference, and rebuild, at every picture.
    m_madeSize = size;
}

void PictureTarget::releaseGL()
{
    // A repeated call ends here, before gl() asks for a context.
    if (m_framebuffer == 0)
        return;
    QOpenGLExtraFunctions &f = gl();
    f.glDeleteFramebuffers(1, &m_framebuffer);
    f.glDeleteRenderbuffers(1, &m_colour);
    f.glDeleteRenderbuffers(1, &m_depth);
    m_framebuffer = m_colour = m_depth = 0;
    // m_wanted stays as it is, so forgetting what was made is what lets the next begin() see a
    // difference and build again.
    m_made = {};
    m_madeSize = {};
}
