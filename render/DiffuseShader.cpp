#include "render/DiffuseShader.h"

#include "scene/Camera.h"
#include "scene/Light.h"

#include <QColor>
#include <QFile>
#include <QMatrix4x4>
#include <QVector3D>
#include <QtMath>

#include <algorithm>

namespace {

enum LightKind : char { Directional = 0, Point = 1, Spot = 2 };

// An intensity of 0 decides first; a NaN compares unequal to 0.
LightKind lightKind(const Light &light)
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

QByteArray readSource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

struct DiffuseShader::Variant
{
    struct LightLocations
    {
        int type = -1;
        int position = -1;
        int color = -1;
        int intensity = -1;
        int aperture = -1;
        int direction = -1;
    };

    Variant(const Kinds &kinds, const QByteArray &vertexSource, const QByteArray &fragmentSource);

    Kinds kinds;
    QOpenGLShaderProgram program;
    // Looked up once after linking, so that a frame builds no uniform names.
    int vertex = -1;
    int normal = -1;
    int modelMatrix = -1;
    int normalMatrix = -1;
    int surfaceColor = -1;
    int viewProjection = -1;
    int nbLights = -1;
    std::array<LightLocations, maxLights> lights;
};

// The fragment shader gets one term per light, defined right after its
// version line.
DiffuseShader::Variant::Variant(const Kinds &kinds, const QByteArray &vertexSource, const QByteArray &fragmentSource)
    : kinds(kinds)
{
    static const char *const terms[] = {"directionalLight", "pointLight", "spotLight"};
    QByteArray definition = "#define LIGHTS";
    for (int i = 0; i < kinds.count; ++i)
        definition += QByteArray(" diffuse += ") + terms[int(kinds.kinds[i])] + "(" + QByteArray::number(i) + ", N);";
    definition += "\n";
    QByteArray source = fragmentSource;
    const qsizetype afterVersion = source.indexOf('\n') + 1;
    source.insert(afterVersion, definition);

    program.addShaderFromSourceCode(QOpenGLShader::Vertex, vertexSource);
    program.addShaderFromSourceCode(QOpenGLShader::Fragment, source);
    program.link();

    vertex = program.attributeLocation("vertex");
    normal = program.attributeLocation("normal");
    modelMatrix = program.uniformLocation("modelMatrix");
    normalMatrix = program.uniformLocation("normalMatrix");
    surfaceColor = program.uniformLocation("surfaceColor");
    viewProjection = program.uniformLocation("viewProjectionMatrix");
    nbLights = program.uniformLocation("nbLights");
    for (int i = 0; i < maxLights; ++i) {
        const QByteArray prefix = "lights[" + QByteArray::number(i) + "]";
        LightLocations &light = lights[i];
        light.type = program.uniformLocation(prefix + ".type");
        light.position = program.uniformLocation(prefix + ".position");
        light.color = program.uniformLocation(prefix + ".color");
        light.intensity = program.uniformLocation(prefix + ".intensity");
        light.aperture = program.uniformLocation(prefix + ".aperture");
        light.direction = program.uniformLocation(prefix + ".direction");
    }
}

DiffuseShader::DiffuseShader() = default;

DiffuseShader::~DiffuseShader() = default;

bool DiffuseShader::load(const QString &fragmentShaderPath)
{
    m_vertexSource = readSource(QStringLiteral(":/Shaders/Diffuse.vs"));
    m_fragmentSource = readSource(fragmentShaderPath);
    m_variants.clear();
    m_current = nullptr;
    // A shader that does not compile is left out, and the vertex shader
    // alone would still link.
    const QOpenGLShaderProgram &program = current().program;
    return program.shaders().size() == 2 && program.isLinked();
}

// The variant without lights, built by load to know that the shaders work
// here; a frame asks for the variant for its lights.
DiffuseShader::Variant &DiffuseShader::current()
{
    if (!m_current)
        m_current = &variantFor(Kinds());
    return *m_current;
}

DiffuseShader::Kinds DiffuseShader::kindsOf(const QVector<Light *> &lights)
{
    Kinds kinds;
    kinds.count = int(std::min<qsizetype>(lights.size(), maxLights));
    for (int i = 0; i < kinds.count; ++i)
        kinds.kinds[i] = lightKind(*lights.at(i));
    return kinds;
}

DiffuseShader::Variant &DiffuseShader::variantFor(const Kinds &kinds)
{
    const auto found = std::find_if(m_variants.begin(), m_variants.end(),
                                     [&kinds](const std::unique_ptr<Variant> &variant) { return variant->kinds == kinds; });
    if (found != m_variants.end())
        return **found;
    m_variants.push_back(std::make_unique<Variant>(kinds, m_vertexSource, m_fragmentSource));
    return *m_variants.back();
}

void DiffuseShader::setFrameUniforms(const Camera &camera, const QVector<Light *> &lights)
{
    const Kinds kinds = kindsOf(lights);
    if (!m_current || !(m_current->kinds == kinds))
        m_current = &variantFor(kinds);
    m_current->program.bind();
    setViewProjection(camera);
    setLights(lights);
    m_current->program.release();
}

void DiffuseShader::setViewProjection(const Camera &camera)
{
    Variant &variant = current();
    variant.program.setUniformValue(variant.viewProjection, camera.projectionMatrix() * camera.worldMatrix().inverted());
}

void DiffuseShader::setLights(const QVector<Light *> &lights)
{
    const Kinds kinds = kindsOf(lights);
    if (!m_current || !(m_current->kinds == kinds)) {
        m_current = &variantFor(kinds);
        m_current->program.bind();
    }
    QOpenGLShaderProgram &program = m_current->program;
    const int count = int(std::min<qsizetype>(lights.size(), maxLights));
    program.setUniformValue(m_current->nbLights, count);
    for (int i = 0; i < count; ++i) {
        const Light &light = *lights.at(i);
        const Variant::LightLocations &at = m_current->lights[i];
        const QMatrix4x4 &world = light.worldMatrix();
        // The aperture goes to the shader in radians.
        const float aperture = float(qDegreesToRadians(double(light.aperture())));
        program.setUniformValue(at.type, int(lightKind(light)));
        program.setUniformValue(at.position, column3(world, 3));
        program.setUniformValue(at.color, light.color());
        program.setUniformValue(at.intensity, light.intensity());
        program.setUniformValue(at.aperture, aperture);
        program.setUniformValue(at.direction, column3(world, 2));
    }
}

DiffuseShader::Attributes DiffuseShader::bindObject(const QMatrix4x4 &modelMatrix, const QColor &color)
{
    Variant &variant = current();
    QOpenGLShaderProgram &program = variant.program;
    program.bind();
    program.setUniformValue(variant.modelMatrix, modelMatrix);
    program.setUniformValue(variant.normalMatrix, modelMatrix.normalMatrix());
    program.setUniformValue(variant.surfaceColor, color);
    return {program, variant.vertex, variant.normal};
}

void DiffuseShader::release()
{
    current().program.release();
}

bool DiffuseShader::isLinked()
{
    return current().program.isLinked();
}

QString DiffuseShader::log()
{
    return current().program.log();
}

GLuint DiffuseShader::programId()
{
    return current().program.programId();
}
