/*
 * Keeps a shading program and a mesh drawer for one offscreen context and draws object trees with
 * them. The constructor fills both pointers only in a valid fixture; drawing, lookups and clean-up
 * depend on that.
 */
#include "support/ShaderFixture.h"

#include "scene/AbstractObject.h"
#include "scene/Camera.h"
#include "scene/DrawList.h"
#include "scene/Light.h"

ShaderFixture::ShaderFixture(const QSize &size)
    : GLFixture(size)
{
    if (!isValid())
        return;
    m_shader = std::make_unique<DiffuseShader>();
    m_shader->load();
    m_meshes = std::make_unique<MeshDrawer>();
}

ShaderFixture::~ShaderFixture()
{
    // Buffers are freed with the context current, and both members go before the base destructor
    // runs.
    if (isValid()) {
        makeCurrent();
        m_meshes->releaseGL();
    }
    m_meshes.reset();
    m_shader.reset();
}

QVector<Light *> ShaderFixture::render(AbstractObject &root, const Camera &camera, bool depthTest)
{
    beginFrame();
    if (!depthTest)
        functions().glDisable(GL_DEPTH_TEST);
    // Matrices come first, then the lights, whose list feeds the uniforms the draw uses.
    root.updateWorldMatrix();
    QVector<Light *> lights;
    root.collectLights(lights);
    m_shader->setFrameUniforms(camera, lights);
    drawMeshes(root, *m_shader);
    functions().glFinish();
    return lights;
}

void ShaderFixture::drawMeshes(AbstractObject &root, MeshProgram &with)
{
    DrawList list;
    root.draw(list);
    m_meshes->draw(list, with);
}

GLint ShaderFixture::uniformLocation(const char *name)
{
    return functions().glGetUniformLocation(m_shader->programId(), name);
}

GLint ShaderFixture::attributeLocation(const char *name)
{
    return functions().glGetAttribLocation(m_shader->programId(), name);
}
