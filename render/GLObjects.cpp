/*
 * Makes and frees the textures, renderbuffers and framebuffers that rendering draws into. The make
 * functions hand back a bare GL name that the caller owns; the delete functions take pointers to
 * such names and zero them. Textures and renderbuffers have to be made first, since a framebuffer
 * only refers to them by name.
 */
#include "render/GLObjects.h"

namespace globjects {

GLuint makeTexture(GLenum internalFormat, int width, int height, GLenum format, GLenum type, GLenum filter)
{
    QOpenGLExtraFunctions &f = gl();
    GLuint name = 0;
    f.glGenTextures(1, &name);
    f.glBindTexture(GL_TEXTURE_2D, name);
    // GL's default minifying filter reads mipmaps; with level 0 alone the texture would be
    // incomplete under it.
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(filter));
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(filter));
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    f.glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, format, type, nullptr);
    f.glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

GLuint makeRenderbuffer(GLenum internalFormat, int width, int height, int samples)
{
    QOpenGLExtraFunctions &f = gl();
    GLuint name = 0;
    f.glGenRenderbuffers(1, &name);
    f.glBindRenderbuffer(GL_RENDERBUFFER, name);
    if (samples > 0)
        f.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, width, height);
    else
        f.glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    f.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

GLuint makeFramebuffer(std::initializer_list<Attachment> attachments, GLenum &status)
{
    QOpenGLExtraFunctions &f = gl();
    GLuint name = 0;
    f.glGenFramebuffers(1, &name);
    f.glBindFramebuffer(GL_FRAMEBUFFER, name);
    bool colour = false;
    for (const Attachment &attachment : attachments) {
        // A texture name wins over a renderbuffer name if both are set.
        if (attachment.texture != 0)
            f.glFramebufferTexture2D(GL_FRAMEBUFFER, attachment.point, GL_TEXTURE_2D, attachment.texture, 0);
        else
            f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment.point, GL_RENDERBUFFER, attachment.renderbuffer);
        colour = colour || attachment.point == GL_COLOR_ATTACHMENT0;
    }
    // Depth alone: no colour buffer to draw into or read from.
    if (!colour) {
        const GLenum none = GL_NONE;
        // The draw and read buffers are state of the framebuffer bound above, so setting them once
        // here is enough.
        f.glDrawBuffers(1, &none);
        f.glReadBuffer(GL_NONE);
    }
    // An incomplete framebuffer is still returned and still bound: the caller has to look at
    // status, and owns the name either way.
    status = f.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    return name;
}

// A name of 0 is skipped before gl() is reached, so with nothing made no current context is
// needed; zeroing makes a second call harmless.
void deleteTextures(std::initializer_list<GLuint *> textures)
{
    for (GLuint *name : textures) {
        if (*name != 0)
            gl().glDeleteTextures(1, name);
        *name = 0;
    }
}

void deleteRenderbuffers(std::initializer_list<GLuint *> renderbuffers)
{
    for (GLuint *name : renderbuffers) {
        if (*name != 0)
            gl().glDeleteRenderbuffers(1, name);
        *name = 0;
    }
}

void deleteFramebuffers(std::initializer_list<GLuint *> framebuffers)
{
    for (GLuint *name : framebuffers) {
        if (*name != 0)
            gl().glDeleteFramebuffers(1, name);
        *name = 0;
    }
}

} // namespace globjects
