/*
 * Draws a texture onto a rectangle of the viewport given in device pixels, and uses that to lay an
 * image over what is already drawn. load() compiles the program and fills a buffer with the unit
 * square's corners, and must succeed before draw(). The buffer stays the same from then on: each
 * draw passes its rectangle as a uniform. An overlay holds just a texture and its size, and sets
 * the blending around a draw of the caller's quad.
 */
#include "render/ScreenQuad.h"

#include "render/GLObjects.h"

#include <QImage>
#include <QVector4D>

namespace {

// A triangle strip over the unit square.
constexpr float unitSquare[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

} // namespace

ScreenQuad::ScreenQuad()
    : m_corners(QOpenGLBuffer::VertexBuffer)
{
}

ShaderSources ScreenQuad::sources()
{
    return {readShaderSource(QStringLiteral(":/Shaders/ScreenQuad.vs")),
            readShaderSource(QStringLiteral(":/Shaders/ScreenQuad.fs"))};
}

bool ScreenQuad::load()
{
    const ShaderSources shaders = sources();
    // A failed first load returns before the corners are created, so isLoaded() stays false;
    // dropping the shaders lets a later load() start from an empty program.
    if (!m_program.addShaderFromSourceCode(QOpenGLShader::Vertex, shaders.vertex)
        || !m_program.addShaderFromSourceCode(QOpenGLShader::Fragment, shaders.fragment) || !m_program.link()) {
        m_program.removeAllShaders();
        return false;
    }
    m_cornerLocation = m_program.attributeLocation("corner");
    m_rectangleLocation = m_program.uniformLocation("rectangle");
    m_topDownLocation = m_program.uniformLocation("topDown");
    m_imageLocation = m_program.uniformLocation("image");

    m_corners.create();
    m_corners.bind();
    m_corners.setUsagePattern(QOpenGLBuffer::StaticDraw);
    m_corners.allocate(unitSquare, int(sizeof(unitSquare)));
    m_corners.release();
    return true;
}

void ScreenQuad::releaseGL()
{
    m_corners.destroy();
    m_program.removeAllShaders();
}

void ScreenQuad::draw(unsigned int texture, const QPoint &topLeft, const QSize &size, const QSize &viewport,
                      Rows rows)
{
    // The divisions below need a viewport that is not zero wide or high.
    if (size.isEmpty() || viewport.isEmpty())
        return;
    const float width = float(viewport.width());
    const float height = float(viewport.height());
    // The caller counts rows down from the top, GL up from the bottom: in a viewport 600 high, 100
    // rows starting at 10 have their bottom at 490.
    const float bottom = height - float(topLeft.y() + size.height());
    // Lower left corner, then width and height, in clip space, which runs from -1 to 1: in a
    // viewport 800 wide, a left of 200 gives -0.5 and a width of 400 gives 1.
    const QVector4D rectangle(2.0f * float(topLeft.x()) / width - 1.0f, 2.0f * bottom / height - 1.0f,
                              2.0f * float(size.width()) / width, 2.0f * float(size.height()) / height);

    QOpenGLExtraFunctions &f = gl();
    m_program.bind();
    m_program.setUniformValue(m_rectangleLocation, rectangle);
    m_program.setUniformValue(m_topDownLocation, rows == Rows::TopDown ? 1.0f : 0.0f);
    m_program.setUniformValue(m_imageLocation, 0);
    f.glActiveTexture(GL_TEXTURE0);
    f.glBindTexture(GL_TEXTURE_2D, texture);
    m_corners.bind();
    // The attribute takes the buffer bound at this moment, so the corners may be released before
    // the draw call.
    m_program.setAttributeBuffer(m_cornerLocation, GL_FLOAT, 0, 2, 0);
    m_program.enableAttributeArray(m_cornerLocation);
    m_corners.release();

    f.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    m_program.disableAttributeArray(m_cornerLocation);
    f.glBindTexture(GL_TEXTURE_2D, 0);
    m_program.release();
}

void OverlayImage::setImage(const QImage &image)
{
    // Bytes in the order red, green, blue, alpha, rows of whole pixels: as
    // the texture takes them, with no conversion by the driver.
    const QImage texels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // A null image leaves this empty, and draw() then skips it.
    m_imageSize = texels.size();
    // Texel for pixel: the nearest texel is the exact one, never a blend of
    // two.
    if (m_texture == 0)
        m_texture = globjects::makeTexture(GL_RGBA, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
    QOpenGLExtraFunctions &f = gl();
    f.glBindTexture(GL_TEXTURE_2D, m_texture);
    f.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Gives the same texture new storage, so images of different sizes may follow one another.
    f.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texels.width(), texels.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   texels.constBits());
    f.glBindTexture(GL_TEXTURE_2D, 0);
}

void OverlayImage::draw(ScreenQuad &quad, const QPoint &topLeft, const QSize &viewport)
{
    if (m_texture == 0 || m_imageSize.isEmpty() || viewport.isEmpty())
        return;
    QOpenGLExtraFunctions &f = gl();
    // Over the picture whatever its depth, and seen through where the image
    // is transparent: premultiplied, blended with (1, 1 - alpha).
    f.glDisable(GL_DEPTH_TEST);
    f.glEnable(GL_BLEND);
    f.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    quad.draw(m_texture, topLeft, m_imageSize, viewport, ScreenQuad::Rows::TopDown);
    f.glDisable(GL_BLEND);
}

void OverlayImage::releaseGL()
{
    globjects::deleteTextures({&m_texture});
    // With no size, draw() does nothing until setImage() is called again.
    m_imageSize = {};
}
