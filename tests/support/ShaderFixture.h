#pragma once

#include "render/DiffuseShader.h"
#include "render/MeshDrawer.h"
#include "support/GLFixture.h"

#include <QVector>

#include <memory>

class AbstractObject;
class Camera;
class Light;

// A GLFixture with the program's shading program loaded in its context: what
// a test needs to draw with the real shaders the way the view draws.
class ShaderFixture : public GLFixture
{
public:
    explicit ShaderFixture(const QSize &size = QSize(64, 64));
    // The program goes in the context it was made in.
    ~ShaderFixture();

    // Only when isValid().
    DiffuseShader &shader() { return *m_shader; }
    // The meshes' buffers in this context, and what draws them.
    MeshDrawer &meshes() { return *m_meshes; }
    // The tree's meshes drawn with the program as it stands, as the colour
    // pass draws them.
    void drawMeshes(AbstractObject &root, MeshProgram &with);

    // Where the shading program in use keeps a uniform or an attribute, as
    // GL reports it (-1 where it has none by that name).
    GLint uniformLocation(const char *name);
    GLint attributeLocation(const char *name);

    // The view's frame from the update pass on, into a fresh frame of the
    // framebuffer (with the depth test, unless told otherwise): the world
    // matrices, the lights, the frame uniforms and the draw, then waits for
    // the GPU. Returns the lights collected.
    QVector<Light *> render(AbstractObject &root, const Camera &camera, bool depthTest = true);

private:
    std::unique_ptr<DiffuseShader> m_shader;
    std::unique_ptr<MeshDrawer> m_meshes;
};
