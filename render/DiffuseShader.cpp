#include "render/DiffuseShader.h"

#include "scene/Camera.h"
#include "scene/Light.h"

#include <QColor>
#include <QMatrix4x4>
#include <QVector3D>

#include <cmath>

namespace {

enum LightKind { Directional = 0, Point = 1, Spot = 2 };

// An intensity of 0 decides first; a NaN compares unequal to 0.
int lightKind(const Light &light)
{
    if (light.intensity() == 0.0f)
        return Directional;
    if (light.aperture() == 0.0f)
        return Point;
    return Spot;
}

QVector3D column3(const QMatrix4x4 &matrix, int column)
{
    const QVector4D c = matrix.column(column);
    return QVector3D(c.x(), c.y(), c.z());
}

} // namespace

DiffuseShader::DiffuseShader() = default;

DiffuseShader::~DiffuseShader() = default;

void DiffuseShader::load()
{
    m_program.addShaderFromSourceFile(QOpenGLShader::Vertex, QStringLiteral(":/Shaders/Diffuse.vs"));
    m_program.addShaderFromSourceFile(QOpenGLShader::Fragment, QStringLiteral(":/Shaders/Diffuse.fs"));
    m_program.link();
    lookUpLocations();
}

void DiffuseShader::lookUpLocations()
{
    m_vertexLocation = m_program.attributeLocation("vertex");
    m_normalLocation = m_program.attributeLocation("normal");
    m_modelMatrixLocation = m_program.uniformLocation("modelMatrix");
    m_normalMatrixLocation = m_program.uniformLocation("normalMatrix");
    m_surfaceColorLocation = m_program.uniformLocation("surfaceColor");
    m_viewProjectionLocation = m_program.uniformLocation("viewProjectionMatrix");
    m_nbLightsLocation = m_program.uniformLocation("nbLights");
    for (int i = 0; i < maxLights; ++i) {
        const QByteArray prefix = "lights[" + QByteArray::number(i) + "]";
        LightLocations &light = m_lightLocations[i];
        light.type = m_program.uniformLocation(prefix + ".type");
        light.position = m_program.uniformLocation(prefix + ".position");
        light.color = m_program.uniformLocation(prefix + ".color");
        light.intensity = m_program.uniformLocation(prefix + ".intensity");
        light.aperture = m_program.uniformLocation(prefix + ".aperture");
        light.direction = m_program.uniformLocation(prefix + ".direction");
    }
}

void DiffuseShader::setFrameUniforms(const Camera &camera, const QVector<Light *> &lights)
{
    m_program.bind();
    setViewProjection(camera);
    setLights(lights);
    m_program.release();
}

void DiffuseShader::setViewProjection(const Camera &camera)
{
    m_program.setUniformValue(m_viewProjectionLocation,
                              camera.projectionMatrix() * camera.worldMatrix().inverted());
}

void DiffuseShader::setLights(const QVector<Light *> &lights)
{
    const int count = int(std::min<qsizetype>(lights.size(), maxLights));
    m_program.setUniformValue(m_nbLightsLocation, count);
    for (int i = 0; i < count; ++i) {
        const Light &light = *lights.at(i);
        const LightLocations &at = m_lightLocations[i];
        const QMatrix4x4 &world = light.worldMatrix();
        // The aperture goes to the shader in radians.
        const float aperture = float(double(light.aperture() / 180.0f) * M_PI);
        m_program.setUniformValue(at.type, lightKind(light));
        m_program.setUniformValue(at.position, column3(world, 3));
        m_program.setUniformValue(at.color, light.color());
        m_program.setUniformValue(at.intensity, light.intensity());
        m_program.setUniformValue(at.aperture, aperture);
        m_program.setUniformValue(at.direction, column3(world, 2));
    }
}

QOpenGLShaderProgram &DiffuseShader::bindObject(const QMatrix4x4 &modelMatrix, const QColor &color)
{
    m_program.bind();
    m_program.setUniformValue(m_modelMatrixLocation, modelMatrix);
    m_program.setUniformValue(m_normalMatrixLocation, modelMatrix.normalMatrix());
    m_program.setUniformValue(m_surfaceColorLocation, color);
    return m_program;
}

void DiffuseShader::release()
{
    m_program.release();
}
