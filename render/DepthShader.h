#pragma once

#include "render/ShaderSources.h"
#include "render/MeshProgram.h"

#include <QMatrix4x4>
#include <QOpenGLShaderProgram>

// The depth-only program of a shadow map: the same meshes as the picture,
// seen from the light, with nothing but their depth kept. Only the meshes
// that cast a shadow are drawn with it.
class DepthShader : public MeshProgram
{
public:
    DepthShader() = default;
    DepthShader(const DepthShader &) = delete;
    DepthShader &operator=(const DepthShader &) = delete;

    // The two shaders that load() compiles. Needs no GL context.
    static ShaderSources sources();

    // False when the shaders do not compile or link. Needs the GL context
    // current, as does everything below.
    bool load();
    // The light's view and projection, for the meshes drawn after it.
    void setLightMatrix(const QMatrix4x4 &lightMatrix);

    Attributes bindObject(const QMatrix4x4 &modelMatrix, const QColor &color) override;
    void release() override;
    bool drawsCastersOnly() const override { return true; }

private:
    QOpenGLShaderProgram m_program;
    int m_vertex = -1;
    int m_modelMatrix = -1;
    int m_lightMatrix = -1;
};
