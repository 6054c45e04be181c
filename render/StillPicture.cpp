/*
 * Builds a smooth picture out of many single-sample ones. beginSample() hands out a framebuffer to
 * draw one sample into, addSample() blends that sample into a half-float average, and show()
 * copies the average to the output. jitter() gives the offset within the pixel for each sample.
 * The targets are made on demand for the size asked, and a new size starts the average over.
 * m_samples both counts the samples and sets the next one's weight, so each drawn sample needs
 * exactly one addSample().
 */
#include "render/StillPicture.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QSurfaceFormat>

#include <algorithm>
#include <array>

namespace {

// A triangle strip over the unit square.
constexpr float unitSquare[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

// The standard 16-sample pattern, in sixteenths of a pixel from its centre.
// clang-format off
constexpr std::array<std::array<int, 2>, StillPicture::samplesPerPixel> pattern{{
    {{1, 1}}, {{-1, -3}}, {{-3, 2}}, {{4, -1}}, {{-5, -2}}, {{2, 5}}, {{5, 3}}, {{3, -5}},
    {{-2, 6}}, {{0, -7}}, {{-4, -6}}, {{-6, 4}}, {{-8, 0}}, {{7, -4}}, {{6, 7}}, {{-7, -8}}}};
// clang-format on
constexpr double patternUnit = 1.0 / 16.0;

QOpenGLExtraFunctions &gl()
{
    return *QOpenGLContext::currentContext()->extraFunctions();
}

} // namespace

StillPicture::StillPicture()
    : m_corners(QOpenGLBuffer::VertexBuffer)
{
}

// Without a current context, releaseGL() is skipped, as freeing the targets calls GL through that
// context.
StillPicture::~StillPicture()
{
    if (QOpenGLContext::currentContext())
        releaseGL();
}

ShaderSources StillPicture::sources()
{
    return {readShaderSource(QStringLiteral(":/Shaders/Accumulate.vs")),
            readShaderSource(QStringLiteral(":/Shaders/Accumulate.fs"))};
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
    if (!suitsCurrentContext())
        return false;
    const ShaderSources shaders = sources();
    if (!m_program.addShaderFromSourceCode(QOpenGLShader::Vertex, shaders.vertex)
        || !m_program.addShaderFromSourceCode(QOpenGLShader::Fragment, shaders.fragment) || !m_program.link())
        return false;
    m_cornerLocation = m_program.attributeLocation("corner");
    m_pictureLocation = m_program.uniformLocation("picture");
    m_corners.create();
    m_corners.bind();
    m_corners.setUsagePattern(QOpenGLBuffer::StaticDraw);
    m_corners.allocate(unitSquare, int(sizeof(unitSquare)));
    m_corners.release();
    // Set only when everything above has succeeded, so after a failed first load() beginSample()
    // keeps returning 0. Clearing m_failed gives make() another chance.
    m_loaded = true;
    m_failed = false;
    return true;
}

// May be called repeatedly, as both parts check whether there is anything to free. Afterwards
// beginSample() returns 0 until load() has run again.
void StillPicture::releaseGL()
{
    freeTargets();
    if (m_loaded) {
        m_corners.destroy();
        m_program.removeAllShaders();
        m_loaded = false;
    }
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
void StillPicture::addSample()
{
    QOpenGLExtraFunctions &f = gl();
    f.glBindFramebuffer(GL_FRAMEBUFFER, m_averageFramebuffer);
    f.glViewport(0, 0, m_size.width(), m_size.height());
    f.glDisable(GL_DEPTH_TEST);
    f.glDepthMask(GL_FALSE);
    f.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f.glDisable(GL_CULL_FACE);
    if (m_samples == 0) {
        // Overwriting the old contents means the average never needs clearing, though its texels
        // are undefined after make().
        f.glDisable(GL_BLEND);
    } else {
        f.glEnable(GL_BLEND);
        // With 3 samples averaging 0.4 and a fourth of 0.8, the alpha is 1/4 and the result 0.25 *
        // 0.8 + 0.75 * 0.4 = 0.5, the mean of all four. A fixed weight would favour the later
        // samples.
        f.glBlendColor(0.0f, 0.0f, 0.0f, 1.0f / float(m_samples + 1));
        f.glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
    }
    m_program.bind();
    m_program.setUniformValue(m_pictureLocation, 0);
    f.glActiveTexture(GL_TEXTURE0);
    f.glBindTexture(GL_TEXTURE_2D, m_sampleColour);
    m_corners.bind();
    m_program.setAttributeBuffer(m_cornerLocation, GL_FLOAT, 0, 2, 0);
    m_program.enableAttributeArray(m_cornerLocation);
    m_corners.release();
    f.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m_program.disableAttributeArray(m_cornerLocation);
    f.glBindTexture(GL_TEXTURE_2D, 0);
    m_program.release();
    f.glDisable(GL_BLEND);
    // A depth clear obeys this mask, so leaving it off would stop a later pass from clearing its
    // depth buffer.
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
    // Freeing first resets the size and the sample count, and avoids holding two sets of targets
    // at once while resizing.
    freeTargets();
    QOpenGLExtraFunctions &f = gl();
    const int width = std::max(1, size.width());
    const int height = std::max(1, size.height());
    const auto texture = [&f, width, height](GLenum format, GLenum type) {
        GLuint name = 0;
        f.glGenTextures(1, &name);
        f.glBindTexture(GL_TEXTURE_2D, name);
        // Texel for pixel: the nearest texel is the exact one.
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The null pointer reserves storage without filling it.
        f.glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, GL_RGBA, type, nullptr);
        f.glBindTexture(GL_TEXTURE_2D, 0);
        return name;
    };

    m_sampleColour = texture(GL_RGBA8, GL_UNSIGNED_BYTE);
    f.glGenFramebuffers(1, &m_sampleFramebuffer);
    f.glBindFramebuffer(GL_FRAMEBUFFER, m_sampleFramebuffer);
    f.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_sampleColour, 0);
    f.glGenRenderbuffers(1, &m_sampleDepth);
    f.glBindRenderbuffer(GL_RENDERBUFFER, m_sampleDepth);
    f.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    f.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_sampleDepth);
    GLenum status = f.glCheckFramebufferStatus(GL_FRAMEBUFFER);

    // Half floats keep the mean of the samples to well within a step of 255
    // at half the memory of full ones.
    m_averageColour = texture(GL_RGBA16F, GL_FLOAT);
    f.glGenFramebuffers(1, &m_averageFramebuffer);
    f.glBindFramebuffer(GL_FRAMEBUFFER, m_averageFramebuffer);
    f.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_averageColour, 0);
    // The second check runs only if the first passed, so the warning below reports the status of
    // the first framebuffer that failed.
    if (status == GL_FRAMEBUFFER_COMPLETE)
        status = f.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        qWarning("The still picture cannot be refined on this OpenGL (framebuffer status 0x%x): it stays as it "
                 "moves.",
                 status);
        freeTargets();
        // Remembered so that beginSample() gives up at once from now on, instead of making the
        // targets and warning again for every picture. Only a successful load() clears it.
        m_failed = true;
        return false;
    }
    // The size as asked, not as clamped: a request for 0 by 300 makes targets of 1 by 300 but
    // stores 0 by 300, so the next equal request matches and does not make them again.
    m_size = size;
    m_samples = 0;
    return true;
}

// With neither framebuffer made it returns before gl(), so it needs no context then. The names go
// back to 0 and the size to an invalid one, which makes the next beginSample() build new targets.
void StillPicture::freeTargets()
{
    if (m_sampleFramebuffer == 0 && m_averageFramebuffer == 0)
        return;
    QOpenGLExtraFunctions &f = gl();
    f.glDeleteFramebuffers(1, &m_sampleFramebuffer);
    f.glDeleteFramebuffers(1, &m_averageFramebuffer);
    f.glDeleteTextures(1, &m_sampleColour);
    f.glDeleteTextures(1, &m_averageColour);
    f.glDeleteRenderbuffers(1, &m_sampleDepth);
    m_sampleFramebuffer = m_averageFramebuffer = m_sampleColour = m_averageColour = m_sampleDepth = 0;
    m_size = {};
    m_samples = 0;
}
