#pragma once

#include "render/ShaderSources.h"

#include <QOpenGLBuffer>
#include <QOpenGLShaderProgram>
#include <QPoint>
#include <QSize>

class QImage;

// An image laid over the picture texel for pixel: one textured quad in
// screen space, blended over whatever is drawn already, with no depth test.
// For text and panels that are rasterised once and shown in many frames: the
// image goes to the GPU when it is set, and a frame only draws the quad.
//
// Everything but the constructor needs the GL context current, the one the
// quad is loaded in; the destructor too, once load() has run.
class ScreenQuad
{
public:
    ScreenQuad();
    ~ScreenQuad();

    ScreenQuad(const ScreenQuad &) = delete;
    ScreenQuad &operator=(const ScreenQuad &) = delete;

    // The shaders that load() compiles. Needs no GL context.
    static ShaderSources sources();

    // Compiles the shaders and makes the quad's corners and its texture.
    void load();
    bool isLoaded() const { return m_texture != 0; }

    // The image, with premultiplied alpha; one texel of it covers one device
    // pixel, whatever its device pixel ratio says.
    void setImage(const QImage &image);
    QSize imageSize() const { return m_imageSize; }

    // Draws the image with its top-left corner on the given device pixel of
    // a viewport of the given size (both counted from the top left, as a
    // window counts them). Sets its own state: the depth test off and
    // blending on; leaves blending off and the depth test off, for whatever
    // draws next to set its own.
    void draw(const QPoint &topLeft, const QSize &viewport);

private:
    QOpenGLShaderProgram m_program;
    QOpenGLBuffer m_corners;
    unsigned int m_texture = 0;
    QSize m_imageSize;
    int m_cornerLocation = -1;
    int m_rectangleLocation = -1;
    int m_imageLocation = -1;
};
