/*
 * Places one image over whatever framebuffer is bound, as a textured quad sized in window pixels.
 * load() has to run first, since it makes the program, the corner buffer and the texture that the
 * other methods use. setImage() then fills the texture and records its size, and draw() turns that
 * size and a window position into clip coordinates for the shader. draw() binds no framebuffer and
 * sets no viewport, so both must already match the size it is given.
 */
#include "render/ScreenQuad.h"

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QVector4D>

namespace {

// A triangle strip over the unit square.
constexpr float unitSquare[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

QOpenGLFunctions &gl()
{
    return *QOpenGLContext::currentContext()->functions();
}

} // namespace

ScreenQuad::ScreenQuad()
    : m_corners(QOpenGLBuffer::VertexBuffer)
{
}

// The context is checked before gl(), which dereferences the current one.
ScreenQuad::~ScreenQuad()
{
    if (m_texture != 0 && QOpenGLContext::currentContext())
        gl().glDeleteTextures(1, &m_texture);
}

ShaderSources ScreenQuad::sources()
{
    return {readShaderSource(QStringLiteral(":/Shaders/ScreenQuad.vs")),
            readShaderSource(QStringLiteral(":/Shaders/ScreenQuad.fs"))};
}

void ScreenQuad::load()
{
    const ShaderSources shaders = sources();
    m_program.addShaderFromSourceCode(QOpenGLShader::Vertex, shaders.vertex);
    m_program.addShaderFromSourceCode(QOpenGLShader::Fragment, shaders.fragment);
    m_program.link();
    // Locations exist only once the program is linked, so they are looked up after link().
    m_cornerLocation = m_program.attributeLocation("corner");
    m_rectangleLocation = m_program.uniformLocation("rectangle");
    m_imageLocation = m_program.uniformLocation("image");

    m_corners.create();
    m_corners.bind();
    m_corners.setUsagePattern(QOpenGLBuffer::StaticDraw);
    m_corners.allocate(unitSquare, int(sizeof(unitSquare)));
    m_corners.release();

    QOpenGLFunctions &f = gl();
    f.glGenTextures(1, &m_texture);
    f.glBindTexture(GL_TEXTURE_2D, m_texture);
    // Texel for pixel: the nearest texel is the exact one, never a blend of
    // two.
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    f.glBindTexture(GL_TEXTURE_2D, 0);
}

// Storage is allocated anew on each call, so images may differ in size. An empty image leaves
// m_imageSize empty, and draw() then does nothing.
void ScreenQuad::setImage(const QImage &image)
{
    // Bytes in the order red, green, blue, alpha, rows of whole pixels: as
    // the texture takes them, with no conversion by the driver.
    const QImage texels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    m_imageSize = texels.size();
    QOpenGLFunctions &f = gl();
    f.glBindTexture(GL_TEXTURE_2D, m_texture);
    // A row is 4 bytes times the width, such as 12 bytes for 3 pixels, so an alignment of 4 fits
    // with no padding. It is set here because another value left in the context could skew the
    // rows.
    f.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    f.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texels.width(), texels.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   texels.constBits());
    f.glBindTexture(GL_TEXTURE_2D, 0);
}

void ScreenQuad::draw(const QPoint &topLeft, const QSize &viewport)
{
    // Returning here also keeps the divisions below from dividing by zero.
    if (m_imageSize.isEmpty() || viewport.isEmpty())
        return;
    const float width = float(viewport.width());
    const float height = float(viewport.height());
    // Windows count y downwards and GL upwards: in a viewport 600 high, an image 100 high at y =
    // 10 has its bottom edge at 600 - 110 = 490.
    const float bottom = height - float(topLeft.y() + m_imageSize.height());
    // Lower-left corner, then size, in clip space, where the viewport spans 2 from -1. At (20, 10)
    // in 800 by 600, a 200 by 100 image gives x = -0.95, y = 0.633, width 0.5 and height 0.333.
    const QVector4D rectangle(2.0f * float(topLeft.x()) / width - 1.0f, 2.0f * bottom / height - 1.0f,
                              2.0f * float(m_imageSize.width()) / width,
                              2.0f * float(m_imageSize.height()) / height);

    QOpenGLFunctions &f = gl();
    // Over the picture whatever its depth, and seen through where the image
    // is transparent.
    f.glDisable(GL_DEPTH_TEST);
    f.glEnable(GL_BLEND);
    // The colours are already multiplied by alpha in setImage(), so the source factor is one;
    // multiplying again would darken translucent edges.
    f.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    m_program.bind();
    m_program.setUniformValue(m_rectangleLocation, rectangle);
    m_program.setUniformValue(m_imageLocation, 0);
    f.glActiveTexture(GL_TEXTURE0);
    f.glBindTexture(GL_TEXTURE_2D, m_texture);
    m_corners.bind();
    // The attribute remembers the buffer bound at this call, so the buffer can be released before
    // the draw.
    m_program.setAttributeBuffer(m_cornerLocation, GL_FLOAT, 0, 2, 0);
    m_program.enableAttributeArray(m_cornerLocation);
    m_corners.release();

    f.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    m_program.disableAttributeArray(m_cornerLocation);
    f.glBindTexture(GL_TEXTURE_2D, 0);
    m_program.release();
    f.glDisable(GL_BLEND);
}
