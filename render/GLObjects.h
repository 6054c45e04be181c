#pragma once

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <initializer_list>

// The GL functions of the current context, for the renderer's own objects.
inline QOpenGLExtraFunctions &gl()
{
    return *QOpenGLContext::currentContext()->extraFunctions();
}

// What every framebuffer the renderer makes is made of, in one place: 2D
// textures read texel for pixel or filtered, renderbuffers with or without
// samples, and a framebuffer that takes them. Each needs the GL context
// current.
namespace globjects {

// A 2D texture of the given size and formats, clamped at its edges, read
// with the given filter (GL_NEAREST: texel for pixel). Left unbound.
GLuint makeTexture(GLenum internalFormat, int width, int height, GLenum format, GLenum type, GLenum filter);
// A renderbuffer of the given size, with samples (0: none). Left unbound.
GLuint makeRenderbuffer(GLenum internalFormat, int width, int height, int samples = 0);

// A texture or a renderbuffer at one attachment point of a framebuffer.
struct Attachment
{
    GLenum point;
    GLuint texture = 0;
    GLuint renderbuffer = 0;
};

// A framebuffer with the attachments (depth alone where none is a colour),
// left bound; whether it is complete.
GLuint makeFramebuffer(std::initializer_list<Attachment> attachments, GLenum &status);

// Deletes whichever of these are made, and sets them to 0.
void deleteTextures(std::initializer_list<GLuint *> textures);
void deleteRenderbuffers(std::initializer_list<GLuint *> renderbuffers);
void deleteFramebuffers(std::initializer_list<GLuint *> framebuffers);

} // namespace globjects
