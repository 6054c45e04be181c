/*
 * Builds a program that needs only positions, then draws through it: load comes first,
 * setLightMatrix once per light, and bindObject and release around each mesh.
 */
#include "render/DepthShader.h"

ShaderSources DepthShader::sources()
{
    return {readShaderSource(QStringLiteral(":/Shaders/Depth.vs")),
            readShaderSource(QStringLiteral(":/Shaders/Depth.fs"))};
}

bool DepthShader::load()
{
    const ShaderSources shaders = sources();
    const bool compiled = m_program.addShaderFromSourceCode(QOpenGLShader::Vertex, shaders.vertex)
                          && m_program.addShaderFromSourceCode(QOpenGLShader::Fragment, shaders.fragment);
    if (!compiled || !m_program.link())
        return false;
    m_vertex = m_program.attributeLocation("vertex");
    m_modelMatrix = m_program.uniformLocation("modelMatrix");
    m_lightMatrix = m_program.uniformLocation("lightMatrix");
    return true;
}

void DepthShader::setLightMatrix(const QMatrix4x4 &lightMatrix)
{
    // Uniforms go to the bound program, so this binds it itself; the value stays in the program
    // after the release.
    m_program.bind();
    m_program.setUniformValue(m_lightMatrix, lightMatrix);
    m_program.release();
}

MeshProgram::Attributes DepthShader::bindObject(const QMatrix4x4 &modelMatrix, const QColor &)
{
    m_program.bind();
    m_program.setUniformValue(m_modelMatrix, modelMatrix);
    // The -1 stands for the normals, which this program does not look up.
    return {m_program, m_vertex, -1};
}

void DepthShader::release()
{
    m_program.release();
}
