/*
 * Adds the shading program to the GL fixture and draws a scene with it in one call. If the base
 * fixture is invalid no program is made, and nothing else here may be called.
 */
#include "support/ShaderFixture.h"

#include "scene/AbstractObject.h"
#include "scene/Camera.h"
#include "scene/Light.h"

ShaderFixture::ShaderFixture(const QSize &size)
    : GLFixture(size)
{
    if (!isValid())
        return;
    m_shader = std::make_unique<DiffuseShader>();
    m_shader->load();
}

ShaderFixture::~ShaderFixture()
{
    if (isValid())
        makeCurrent();
    m_shader.reset();
}

QVector<Light *> ShaderFixture::render(AbstractObject &root, const Camera &camera, bool depthTest)
{
    beginFrame();
    // Lasts for this frame only: bind(), called through beginFrame(), enables the depth test
    // again.
    if (!depthTest)
        functions().glDisable(GL_DEPTH_TEST);
    root.updateWorldMatrix();
    QVector<Light *> lights;
    root.collectLights(lights);
    m_shader->setFrameUniforms(camera, lights);
    root.draw(*m_shader);
    functions().glFinish();
    return lights;
}

GLint ShaderFixture::uniformLocation(const char *name)
{
    return functions().glGetUniformLocation(m_shader->programId(), name);
}

GLint ShaderFixture::attributeLocation(const char *name)
{
    return functions().glGetAttribLocation(m_shader->programId(), name);
}
