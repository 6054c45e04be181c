#pragma once

#include <QOpenGLShaderProgram>
#include <QVector>
#include <array>

class Camera;
class Light;
class QColor;
class QMatrix4x4;

// The one shading program: per-fragment diffuse lighting from up to eight
// directional, point and spot lights. The view sets the frame uniforms once a
// frame; every mesh sets its own uniforms around its draw call.
class DiffuseShader
{
public:
    static constexpr int maxLights = 8;

    DiffuseShader();
    ~DiffuseShader();

    DiffuseShader(const DiffuseShader &) = delete;
    DiffuseShader &operator=(const DiffuseShader &) = delete;

    // Compiles and links the two shaders compiled into the program. Needs the
    // GL context current.
    void load();

    void setFrameUniforms(const Camera &camera, const QVector<Light *> &lights);
    // The program must be bound for these two.
    void setViewProjection(const Camera &camera);
    void setLights(const QVector<Light *> &lights);

    // Binds the program, sets the object's uniforms and hands the program
    // back for the attribute arrays; release() ends the object's draw.
    QOpenGLShaderProgram &bindObject(const QMatrix4x4 &modelMatrix, const QColor &color);
    void release();

    QOpenGLShaderProgram &program() { return m_program; }
    int vertexLocation() const { return m_vertexLocation; }
    int normalLocation() const { return m_normalLocation; }

private:
    struct LightLocations
    {
        int type = -1;
        int position = -1;
        int color = -1;
        int intensity = -1;
        int aperture = -1;
        int direction = -1;
    };

    void lookUpLocations();

    QOpenGLShaderProgram m_program;
    // Looked up once after linking, so that a frame builds no uniform names.
    int m_vertexLocation = -1;
    int m_normalLocation = -1;
    int m_modelMatrixLocation = -1;
    int m_normalMatrixLocation = -1;
    int m_surfaceColorLocation = -1;
    int m_viewProjectionLocation = -1;
    int m_nbLightsLocation = -1;
    std::array<LightLocations, maxLights> m_lightLocations;
};
