/*
 * Picks how many samples a pixel the current GL should take, and keeps the multisampled
 * framebuffer that the colour pass draws into. begin() compares what is wanted with what was last
 * made, makes the buffers again on a difference, and hands back the framebuffer to draw into;
 * resolve() then brings the picture into the output. Both must be given the same output, as
 * resolve() copies by its size. When the buffers cannot be made, the wanted choice is itself
 * switched off, so later pictures go straight to the output.
 */
#include "render/PictureTarget.h"

#include "render/GLObjects.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSurfaceFormat>

#include <algorithm>

namespace {

// Fewer samples than this smooth too little: against a picture drawn at
// twice the size and filtered down, 4 halve the pixels that differ.
constexpr int fewestSamples = 4;
constexpr int hardwareSamples = 8;

} // namespace

Antialiasing Antialiasing::choose(bool wanted, const QString &renderer, int maxSamples)
{
    if (!wanted || maxSamples < fewestSamples)
        return {};
    if (isSoftwareRenderer(renderer))
        return {fewestSamples};
    // A hardware GL that takes 32 samples gets 8, and one that takes 4 gets 4; the test above
    // keeps the result from falling below 4.
    return {std::min(maxSamples, hardwareSamples)};
}

Antialiasing Antialiasing::forCurrentContext(bool wanted)
{
    // A context must be current even when nothing is wanted, as its format is read before wanted
    // is looked at.
    QOpenGLContext *context = QOpenGLContext::currentContext();
    // The pairs compare the major version first, so 2.1 is below 3.0 and needs the extension.
    const bool framebuffers = context->format().version() >= qMakePair(3, 0)
                              || context->hasExtension(QByteArrayLiteral("GL_ARB_framebuffer_object"));
    if (!wanted || !framebuffers)
        return {};
    QOpenGLFunctions &f = *context->functions();
    // Stays 0 if the query sets nothing, which choose() turns into no antialiasing.
    GLint maxSamples = 0;
    f.glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const GLubyte *renderer = f.glGetString(GL_RENDERER);
    return choose(true, renderer ? QString::fromLatin1(reinterpret_cast<const char *>(renderer)) : QString(),
                  maxSamples);
}

bool Antialiasing::isSoftwareRenderer(const QString &renderer)
{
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
    if (QOpenGLContext::currentContext())
        releaseGL();
}

unsigned int PictureTarget::begin(const RenderTarget &output)
{
    if (!m_wanted.isOn()) {
        releaseGL();
        return output.framebuffer;
    }
    // After releaseGL() the made choice is 0 samples, which differs from any wanted one that is
    // on, so the buffers are made again even at an unchanged size.
    if (!(m_made == m_wanted) || m_madeSize != output.size)
        make(output.size);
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
        // A blit out of a multisampled framebuffer needs source and destination rectangles of
        // equal size, or GL refuses it. Depth is not copied.
        f.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // The blit needs different framebuffers bound for reading and drawing; this binds the output
    // for both again.
    f.glBindFramebuffer(GL_FRAMEBUFFER, output.framebuffer);
}

// A size of 0 still makes a framebuffer, of one pixel: the pass then draws
// nothing that shows, as it would into an empty window.
void PictureTarget::make(const QSize &size)
{
    releaseGL();
    const int width = std::max(1, size.width());
    const int height = std::max(1, size.height());
    m_colour = globjects::makeRenderbuffer(GL_RGBA8, width, height, m_wanted.samples);
    // Colour and depth need the same sample count, or the framebuffer is incomplete.
    m_depth = globjects::makeRenderbuffer(GL_DEPTH_COMPONENT24, width, height, m_wanted.samples);
    GLenum status = 0;
    m_framebuffer = globjects::makeFramebuffer(
        {{GL_COLOR_ATTACHMENT0, 0, m_colour}, {GL_DEPTH_ATTACHMENT, 0, m_depth}}, status);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // Drawn straight from now on, rather than into a framebuffer that
        // takes nothing; asked again only with a new choice.
        qWarning().noquote() << QCoreApplication::translate(
                                    "PictureTarget",
                                    "The smoothed picture cannot be drawn on this OpenGL (framebuffer status "
                                    "0x%1): its edges are not smoothed.")
                                    .arg(status, 0, 16);
        releaseGL();
        m_wanted = {};
        return;
    }
    m_made = m_wanted;
    // The size asked for, not the one clamped to 1: an output of 0 by 0 then matches at the next
    // begin() and is not made anew for every picture.
    m_madeSize = size;
}

void PictureTarget::releaseGL()
{
    if (m_framebuffer == 0)
        return;
    globjects::deleteFramebuffers({&m_framebuffer});
    globjects::deleteRenderbuffers({&m_colour, &m_depth});
    m_made = {};
    m_madeSize = {};
}
