#pragma once

#include "render/ShaderSources.h"

#include <QOpenGLBuffer>
#include <QOpenGLShaderProgram>
#include <QPoint>
#include <QSize>

class QImage;

// A texture drawn texel for pixel onto a rectangle of the viewport: one
// quad in screen space, with one program and one buffer of corners for
// everything the renderer lays over or copies into a picture (the key help,
// a still picture's samples). It sets no blending and no depth state: each
// caller sets what it needs.
//
// Everything but the constructor needs the GL context current, the one the
// quad is loaded in; releaseGL() frees its objects.
class ScreenQuad
{
public:
    // Which row of the texture is the picture's top: an image uploaded from
    // memory holds its top row first, a picture that GL drew its bottom row.
    enum class Rows {
        BottomUp,
        TopDown
    };

    ScreenQuad();

    ScreenQuad(const ScreenQuad &) = delete;
    ScreenQuad &operator=(const ScreenQuad &) = delete;

    // The shaders that load() compiles. Needs no GL context.
    static ShaderSources sources();

    // Compiles the shaders and makes the corners; false where they do not
    // compile or link here.
    bool load();
    bool isLoaded() const { return m_corners.isCreated(); }
    void releaseGL();

    // Draws the texture (bound to unit 0 for the draw) with its top-left
    // corner on the given device pixel of a viewport of the given size, at
    // the given size, both counted from the top left as a window counts
    // them.
    void draw(unsigned int texture, const QPoint &topLeft, const QSize &size, const QSize &viewport, Rows rows);

private:
    QOpenGLShaderProgram m_program;
    QOpenGLBuffer m_corners;
    int m_cornerLocation = -1;
    int m_rectangleLocation = -1;
    int m_topDownLocation = -1;
    int m_imageLocation = -1;
};

// An image laid over the picture texel for pixel, blended over whatever is
// drawn already, with no depth test. For text and panels that are
// rasterised once and shown in many frames: the image goes to the GPU when
// it is set, and a frame only draws the quad.
//
// Everything but the constructor and imageSize() needs the GL context
// current, the one the texture was made in; releaseGL() frees it.
class OverlayImage
{
public:
    OverlayImage() = default;

    OverlayImage(const OverlayImage &) = delete;
    OverlayImage &operator=(const OverlayImage &) = delete;

    // The image, with premultiplied alpha; one texel of it covers one device
    // pixel, whatever its device pixel ratio says.
    void setImage(const QImage &image);
    QSize imageSize() const { return m_imageSize; }

    // Draws the image with its top-left corner on the given device pixel of
    // a viewport of the given size. Sets its own state: the depth test off
    // and blending on; leaves blending off and the depth test off, for
    // whatever draws next to set its own.
    void draw(ScreenQuad &quad, const QPoint &topLeft, const QSize &viewport);
    void releaseGL();

private:
    unsigned int m_texture = 0;
    QSize m_imageSize;
};
