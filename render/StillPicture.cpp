#include "render/StillPicture.h"

#include "render/GLObjects.h"
#include "render/ScreenQuad.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSurfaceFormat>

#include <algorithm>
#include <array>

namespace {

// The standard 16-sample pattern, in sixteenths of a pixel from its centre.
// clang-format off
constexpr std::array<std::array<int, 2>, StillPicture::samplesPerPixel> pattern{{
    {{1, 1}}, {{-1, -3}}, {{-3, 2}}, {{4, -1}}, {{-5, -2}}, {{2, 5}}, {{5, 3}}, {{3, -5}},
    {{-2, 6}}, {{0, -7}}, {{-4, -6}}, {{-6, 4}}, {{-8, 0}}, {{7, -4}}, {{6, 7}}, {{-7, -8}}}};
// clang-format on
constexpr double patternUnit = 1.0 / 16.0;

} // namespace

StillPicture::StillPicture() = default;

// Without a current context, releaseGL() is skipped, as freeing the targets calls GL through that
// context.
StillPicture::~StillPicture()
{
    if (QOpenGLContext::currentContext())
        releaseGL();
}

// Offsets are in pixels from the centre and run from -0.5 to 0.4375: sample 0 gives (0.0625,
// 0.0625) and sample 12 gives (-0.5, 0). Numbers past the pattern wrap round to its start; a
// negative one would index outside the array.
QPointF StillPicture::jitter(int sample)
{
    const auto &point = pattern[std::size_t(sample % samplesPerPixel)];
    return {point[0] * patternUnit, point[1] * patternUnit};
}

// Two abilities are needed: separate read and draw framebuffers for the blit in show(), and float
// textures for the average. Version 3.0 is accepted at once, while an older context must have both
// extensions. Whether the driver can really draw into these formats is only settled in make(), by
// the framebuffer status.
bool StillPicture::suitsCurrentContext()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context->format().version() >= qMakePair(3, 0)
           || (context->hasExtension(QByteArrayLiteral("GL_ARB_framebuffer_object"))
               && context->hasExtension(QByteArrayLiteral("GL_ARB_texture_float")));
}

bool StillPicture::load()
{
    m_loaded = suitsCurrentContext();
    m_failed = false;
    return m_loaded;
}

void StillPicture::releaseGL()
{
    freeTargets();
    m_loaded = false;
}

// Returns 0 when no sample can be taken, so callers must test for it before drawing. The
// framebuffer is not bound here, and make() leaves the average's one bound, so the caller has to
// bind the result itself.
unsigned int StillPicture::beginSample(const QSize &size)
{
    if (!m_loaded || m_failed)
        return 0;
    // The same size keeps the targets and the samples gathered so far; another size goes through
    // make(), which drops them.
    if (size != m_size || m_sampleFramebuffer == 0) {
        if (!make(size))
            return 0;
    }
    return m_sampleFramebuffer;
}

// The first sample is copied; each further one takes its share of the
// average, 1/(n + 1) for the n-th, through the blend's constant alpha, so
// that the framebuffer holds the mean of the samples so far at every step.
void StillPicture::addSample(ScreenQuad &quad)
{
    QOpenGLExtraFunctions &f = gl();
    f.glBindFramebuffer(GL_FRAMEBUFFER, m_averageFramebuffer);
    f.glViewport(0, 0, m_size.width(), m_size.height());
    f.glDisable(GL_DEPTH_TEST);
    f.glDepthMask(GL_FALSE);
    f.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f.glDisable(GL_CULL_FACE);
    if (m_samples == 0) {
        f.glDisable(GL_BLEND);
    } else {
        f.glEnable(GL_BLEND);
        f.glBlendColor(0.0f, 0.0f, 0.0f, 1.0f / float(m_samples + 1));
        f.glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
    }
    quad.draw(m_sampleColour, QPoint(0, 0), m_size, m_size, ScreenQuad::Rows::BottomUp);
    f.glDisable(GL_BLEND);
    f.glDepthMask(GL_TRUE);
    ++m_samples;
}

// Needs at least one addSample() since the targets were made, as the average holds nothing defined
// before that. The average is only read, so refining can go on after it has been shown.
void StillPicture::show(const RenderTarget &output)
{
    QOpenGLExtraFunctions &f = gl();
    const int width = m_size.width();
    const int height = m_size.height();
    f.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_averageFramebuffer);
    f.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, output.framebuffer);
    f.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Puts reading and drawing back on the same framebuffer, so that what follows draws over the
    // shown picture and can read it back.
    f.glBindFramebuffer(GL_FRAMEBUFFER, output.framebuffer);
}

// A size of 0 still makes framebuffers, of one pixel, as the picture target
// does.
bool StillPicture::make(const QSize &size)
{
    freeTargets();
    const int width = std::max(1, size.width());
    const int height = std::max(1, size.height());
    // Texel for pixel: the nearest texel is the exact one.
    m_sampleColour = globjects::makeTexture(GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
    m_sampleDepth = globjects::makeRenderbuffer(GL_DEPTH_COMPONENT24, width, height);
    GLenum status = 0;
    m_sampleFramebuffer = globjects::makeFramebuffer(
        {{GL_COLOR_ATTACHMENT0, m_sampleColour}, {GL_DEPTH_ATTACHMENT, 0, m_sampleDepth}}, status);

    // Half floats keep the mean of the samples to well within a step of 255
    // at half the memory of full ones.
    m_averageColour = globjects::makeTexture(GL_RGBA16F, width, height, GL_RGBA, GL_FLOAT, GL_NEAREST);
    GLenum averageStatus = 0;
    m_averageFramebuffer = globjects::makeFramebuffer({{GL_COLOR_ATTACHMENT0, m_averageColour}}, averageStatus);
    if (status == GL_FRAMEBUFFER_COMPLETE)
        status = averageStatus;
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        qWarning().noquote() << QCoreApplication::translate(
                                    "StillPicture",
                                    "The still picture cannot be refined on this OpenGL (framebuffer status "
                                    "0x%1): it stays as it moves.")
                                    .arg(status, 0, 16);
        freeTargets();
        m_failed = true;
        return false;
    }
    m_size = size;
    m_samples = 0;
    return true;
}

void StillPicture::freeTargets()
{
    if (m_sampleFramebuffer == 0 && m_averageFramebuffer == 0)
        return;
    globjects::deleteFramebuffers({&m_sampleFramebuffer, &m_averageFramebuffer});
    globjects::deleteTextures({&m_sampleColour, &m_averageColour});
    globjects::deleteRenderbuffers({&m_sampleDepth});
    m_size = {};
    m_samples = 0;
}
