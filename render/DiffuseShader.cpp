/*
 * Shades meshes with lights through a small family of programs, one for each mix of light kinds
 * and choice of shadowed light. The mix is turned into preprocessor definitions put into the two
 * shader sources, and the program is built when that mix is first asked for, then kept. load reads
 * the sources and comes first; setFrameUniforms then picks the frame's variant and writes camera,
 * lights and shadow, after which bindObject sets up one mesh at a time. The variants are owned by
 * one list, and the current and unshadowed pointers only point into it, so all three are reset
 * together.
 */
#include "render/DiffuseShader.h"

#include "scene/Camera.h"
#include "scene/Light.h"

#include <QColor>
#include <QCoreApplication>
#include <QDebug>
#include <QMatrix4x4>
#include <QVector3D>
#include <QVector4D>
#include <QtMath>

#include <algorithm>

namespace {

QString vertexShaderPath()
{
    return QStringLiteral(":/Shaders/Diffuse.vs");
}

// Drops the fourth component. Of a node's world matrix, column 3 is its position and column 2 its
// own z axis, both in world space.
QVector3D column3(const QMatrix4x4 &matrix, int column)
{
    const QVector4D c = matrix.column(column);
    return QVector3D(c.x(), c.y(), c.z());
}

} // namespace

// One linked program with the places of its uniforms. Uniform values belong to a program, so
// whatever a frame sets has to be written to each variant that draws in it.
struct DiffuseShader::Variant
{
    // A location stays -1 where the linked program has no such uniform in use. GL ignores writes
    // to -1, so writeLights can send every field for every kind of light.
    struct LightLocations
    {
        int type = -1;
        int position = -1;
        int color = -1;
        int intensity = -1;
        int aperture = -1;
        int direction = -1;
    };

    Variant(const Kinds &kinds, const ShaderSources &sources);

    // The key by which variantFor finds this variant again.
    Kinds kinds;
    QOpenGLShaderProgram program;
    // Both shaders compiled and the program linked: a shader that does not
    // compile is left out, and the vertex shader alone would still link.
    bool works = false;
    // Looked up once after linking, so that a frame builds no uniform names.
    int vertex = -1;
    int normal = -1;
    int modelMatrix = -1;
    int normalMatrix = -1;
    int surfaceColor = -1;
    int viewProjection = -1;
    int nbLights = -1;
    std::array<LightLocations, maxLights> lights;
    int shadowMatrix = -1;
    int shadowNormalOffset = -1;
    int shadowEnds = -1;
};

namespace {

// The definitions that make a variant of the two shaders: for each light, by
// its kind, the varyings that carry it from the vertex to the fragment shader
// (LIGHT_VARYINGS), the vertex shader's call that fills them (LIGHT_OUTPUTS)
// and the fragment shader's term (LIGHTS). Each goes on one line. A
// shadowed light's term is multiplied by the share of the light that the
// shadow map lets through, which SHADOW, the light's index, brings in;
// without a shadow the
// definitions are those of the plain program.
QByteArray lightDefinitions(const DiffuseShader::Kinds &kinds)
{
    // For a single directional light that casts the shadow, the result is SHADOW 0, the varyings
    // vColor0 and vFacing0, one directionalOutputs(0, vFacing0, vColor0) call, and one term scaled
    // by lightThrough(). With no lights the three macros are still defined, but empty, so the
    // shaders can expand them to nothing.
    QByteArray varyings = "#define LIGHT_VARYINGS";
    QByteArray outputs = "#define LIGHT_OUTPUTS";
    QByteArray terms = "#define LIGHTS";
    for (int i = 0; i < kinds.count; ++i) {
        // The light's index ends each varying's name, which keeps two lights of the same kind
        // apart.
        const QByteArray n = QByteArray::number(i);
        const QByteArray color = "vColor" + n;
        const QByteArray toLight = "vToLight" + n;
        varyings += " CONSTANT varying vec4 " + color + ";";
        switch (kinds.kinds[i]) {
        case LightKind::Directional: {
            const QByteArray facing = "vFacing" + n;
            varyings += " varying float " + facing + ";";
            outputs += " directionalOutputs(" + n + ", " + facing + ", " + color + ");";
            // Only this kind has a shadowed form of its term; kindsOf accordingly marks none but a
            // directional light as shadowed.
            if (i == kinds.shadowed)
                terms += " diffuse += " + color + " * (max(" + facing + " * inverseLength, 0.0) * lightThrough());";
            else
                terms += " diffuse += " + color + " * max(" + facing + " * inverseLength, 0.0);";
            break;
        }
        case LightKind::Point:
            varyings += " varying vec3 " + toLight + ";";
            outputs += " pointOutputs(" + n + ", world, " + toLight + ", " + color + ");";
            terms += " diffuse += " + color + " * pointFactor(N, " + toLight + ");";
            break;
        case LightKind::Spot: {
            const QByteArray along = "vAlong" + n;
            const QByteArray edge = "vEdge" + n;
            varyings += " varying vec3 " + toLight + "; varying float " + along + "; CONSTANT varying float " + edge + ";";
            outputs += " spotOutputs(" + n + ", world, " + toLight + ", " + along + ", " + edge + ", " + color + ");";
            terms += " diffuse += " + color + " * spotFactor(N, " + toLight + ", " + along + ", " + edge + ");";
            break;
        }
        }
    }
    // Without a shadow the macro is left undefined, not defined as a negative number, so a shader
    // can test for its presence.
    const QByteArray shadow = kinds.shadowed >= 0 ? "#define SHADOW " + QByteArray::number(kinds.shadowed) + "\n" : "";
    return shadow + varyings + "\n" + outputs + "\n" + terms + "\n";
}

// The definitions go right after the version line.
QByteArray withDefinitions(QByteArray source, const QByteArray &definitions)
{
    // GLSL wants the version line ahead of any other directive, hence the insertion after the
    // first newline. In a source without a newline indexOf gives -1, and the definitions go to
    // position 0.
    source.insert(source.indexOf('\n') + 1, definitions);
    return source;
}

// What the variant for the kinds compiles, from the shaders as read.
ShaderSources variantSources(const DiffuseShader::Kinds &kinds, const ShaderSources &plain)
{
    const QByteArray definitions = lightDefinitions(kinds);
    return {withDefinitions(plain.vertex, definitions), withDefinitions(plain.fragment, definitions)};
}

} // namespace

DiffuseShader::Variant::Variant(const Kinds &kinds, const ShaderSources &sources)
    : kinds(kinds)
{
    // The fragment shader is not tried once the vertex shader has failed.
    const bool compiled = program.addShaderFromSourceCode(QOpenGLShader::Vertex, sources.vertex)
                          && program.addShaderFromSourceCode(QOpenGLShader::Fragment, sources.fragment);
    // link() stands first so that it runs even when a shader did not compile.
    works = program.link() && compiled;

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
    shadowMatrix = program.uniformLocation("shadowMatrix");
    shadowNormalOffset = program.uniformLocation("shadowNormalOffset");
    shadowEnds = program.uniformLocation("shadowEnds");
    const int shadowMap = program.uniformLocation("shadowMap");
    // A sampler's unit stays with the program, so setting it once here is enough. The program must
    // be bound for the write, and a variant that samples no shadow map skips it.
    if (shadowMap >= 0) {
        program.bind();
        program.setUniformValue(shadowMap, shadowMapUnit);
        program.release();
    }
}

// Reads the files afresh and leaves the sources kept by load alone, so it works without load and
// without a GL context.
ShaderSources DiffuseShader::sources(const Kinds &kinds, const QString &fragmentShaderPath)
{
    return variantSources(kinds, {readShaderSource(vertexShaderPath()), readShaderSource(fragmentShaderPath)});
}

DiffuseShader::DiffuseShader() = default;

// Defined here, where Variant is a complete type, because the list's unique_ptrs need that to
// delete their variants.
DiffuseShader::~DiffuseShader() = default;

// Needs the GL context current, since it builds the variant without lights. Programs made from
// earlier sources are dropped first, and the pointers into the list are cleared with them so that
// none dangles.
bool DiffuseShader::load(const QString &fragmentShaderPath)
{
    m_sources = {readShaderSource(vertexShaderPath()), readShaderSource(fragmentShaderPath)};
    m_variants.clear();
    m_current = nullptr;
    m_unshadowed = nullptr;
    return current().works;
}

// The sources are kept, so the next call that needs a variant builds it again from them.
void DiffuseShader::releaseGL()
{
    m_variants.clear();
    m_current = nullptr;
    m_unshadowed = nullptr;
}

// The variant without lights, built by load to know that the shaders work
// here; a frame asks for the variant for its lights.
DiffuseShader::Variant &DiffuseShader::current()
{
    if (!m_current)
        m_current = &variantFor(Kinds());
    return *m_current;
}

// Reads m_shadow as well as the lights, so the frame's shadow must be stored before the call.
// Lights past maxLights are left out.
DiffuseShader::Kinds DiffuseShader::kindsOf(const QVector<Light *> &lights) const
{
    Kinds kinds;
    kinds.count = int(std::min<qsizetype>(lights.size(), maxLights));
    for (int i = 0; i < kinds.count; ++i)
        kinds.kinds[i] = lightKind(*lights.at(i));
    // The index is checked against the count before it is used: a shadow that belongs to a light
    // cut off by maxLights, or to a point or spot light, is not taken up.
    if (m_shadow.light >= 0 && m_shadow.light < kinds.count && kinds.kinds[m_shadow.light] == LightKind::Directional)
        kinds.shadowed = m_shadow.light;
    return kinds;
}

// A returned reference stays good while the list grows, because the variants live on the heap and
// only their owning pointers move. A variant that fails to build is kept too, so it is not
// compiled again at each request.
DiffuseShader::Variant &DiffuseShader::variantFor(const Kinds &kinds)
{
    const auto sameKinds = [&kinds](const std::unique_ptr<Variant> &variant) { return variant->kinds == kinds; };
    const auto found = std::find_if(m_variants.begin(), m_variants.end(), sameKinds);
    if (found != m_variants.end())
        return **found;
    m_variants.push_back(std::make_unique<Variant>(kinds, variantSources(kinds, m_sources)));
    Variant &made = *m_variants.back();
    // The first variant is load()'s to report; the others only show here,
    // once each, since a variant is made once.
    if (m_variants.size() > 1 && !made.works)
        qWarning().noquote() << QCoreApplication::translate("DiffuseShader",
                                                            "A variant of the shading program does not build here: %1")
                                    .arg(made.program.log());
    return made;
}

// Call this before the frame's meshes are drawn. It leaves no program bound; bindObject and
// bindUnshadowed bind the one they need.
void DiffuseShader::setFrameUniforms(const Camera &camera, const QVector<Light *> &lights, const Shadow &shadow)
{
    m_shadow = shadow;
    m_unshadowed = nullptr;
    Kinds kinds = kindsOf(lights);
    if (!m_current || !(m_current->kinds == kinds))
        m_current = &variantFor(kinds);
    // A shadowed variant that this GL cannot link gives way to the plain one
    // for the same lights: the yard without shadows rather than nothing.
    if (kinds.shadowed >= 0 && !m_current->works) {
        // The stored shadow is cleared as well as the local choice, or a later setLights would
        // derive the shadowed kinds again and go back to the variant that does not work.
        m_shadow = Shadow();
        kinds.shadowed = -1;
        m_current = &variantFor(kinds);
    }
    const QMatrix4x4 viewProjection = jittered(camera);
    m_current->program.bind();
    writeViewProjection(*m_current, viewProjection);
    writeLights(*m_current, lights);
    if (kinds.shadowed >= 0) {
        // The shaders take the cascades' offsets and ends four to a vector.
        static_assert(cascadeCount == 4);
        QOpenGLShaderProgram &program = m_current->program;
        program.setUniformValueArray(m_current->shadowMatrix, m_shadow.cascades.data(), cascadeCount);
        const auto &offsets = m_shadow.normalOffsets;
        program.setUniformValue(m_current->shadowNormalOffset, QVector4D(offsets[0], offsets[1], offsets[2], offsets[3]));
        const auto &ends = m_shadow.ends;
        program.setUniformValue(m_current->shadowEnds, QVector4D(ends[0], ends[1], ends[2], ends[3]));
    }
    // Prepares a second, plain program for bindUnshadowed. It gets the same jittered matrix and
    // the same lights, so that a mesh lands in the same place whichever program draws it. If it
    // does not build, m_unshadowed stays null and the shadowed variant draws everything.
    if (kinds.shadowed >= 0 && !m_shadow.reach.isEmpty()) {
        Kinds plain = kinds;
        plain.shadowed = -1;
        Variant &unshadowed = variantFor(plain);
        if (unshadowed.works) {
            unshadowed.program.bind();
            writeViewProjection(unshadowed, viewProjection);
            writeLights(unshadowed, lights);
            m_unshadowed = &unshadowed;
            m_footprint = {m_shadow.toMap, m_shadow.reach};
        }
    }
    m_current->program.release();
}

// The shift is applied after the projection, where it adds the jitter times w to x and y. The
// division by w then turns it into the same offset at every depth: on a target 1000 pixels wide,
// which spans 2 units, a jitter of 0.001 moves the picture by half a pixel.
QMatrix4x4 DiffuseShader::jittered(const Camera &camera) const
{
    const QMatrix4x4 viewProjection = camera.projectionMatrix() * camera.worldMatrix().inverted();
    if (m_jitter.isNull())
        return viewProjection;
    QMatrix4x4 shift;
    shift.translate(m_jitter.x(), m_jitter.y());
    return shift * viewProjection;
}

void DiffuseShader::writeViewProjection(Variant &variant, const QMatrix4x4 &viewProjection)
{
    variant.program.setUniformValue(variant.viewProjection, viewProjection);
}

void DiffuseShader::setLights(const QVector<Light *> &lights)
{
    const Kinds kinds = kindsOf(lights);
    if (!m_current || !(m_current->kinds == kinds)) {
        m_current = &variantFor(kinds);
        // The plain variant was chosen for the former kinds, so bindUnshadowed falls back to the
        // current one.
        m_unshadowed = nullptr;
        m_current->program.bind();
    }
    writeLights(*m_current, lights);
}

// The variant's program must be bound already. The count is capped as in kindsOf, so it agrees
// with the number of terms the variant was built with.
void DiffuseShader::writeLights(Variant &variant, const QVector<Light *> &lights)
{
    QOpenGLShaderProgram &program = variant.program;
    const int count = int(std::min<qsizetype>(lights.size(), maxLights));
    program.setUniformValue(variant.nbLights, count);
    for (int i = 0; i < count; ++i) {
        const Light &light = *lights.at(i);
        const Variant::LightLocations &at = variant.lights[i];
        const QMatrix4x4 &world = light.worldMatrix();
        // The aperture goes to the shader in radians.
        const float aperture = float(qDegreesToRadians(double(light.aperture())));
        program.setUniformValue(at.type, int(lightKind(light)));
        program.setUniformValue(at.position, column3(world, 3));
        program.setUniformValue(at.color, light.color());
        program.setUniformValue(at.intensity, light.intensity());
        program.setUniformValue(at.aperture, aperture);
        // The light shines along its node's z axis. The column is sent as it is, with any scale of
        // the node still in its length.
        program.setUniformValue(at.direction, column3(world, 2));
    }
}

// Binds for every mesh, since consecutive meshes may use different variants.
MeshProgram::Attributes DiffuseShader::bind(Variant &variant, const QMatrix4x4 &modelMatrix, const QColor &color)
{
    QOpenGLShaderProgram &program = variant.program;
    program.bind();
    program.setUniformValue(variant.modelMatrix, modelMatrix);
    // The inverse transpose keeps normals perpendicular to a surface that is scaled unevenly: a
    // stretch by 2 along x multiplies a normal's x by 0.5.
    program.setUniformValue(variant.normalMatrix, modelMatrix.normalMatrix());
    program.setUniformValue(variant.surfaceColor, color);
    return {program, variant.vertex, variant.normal};
}

MeshProgram::Attributes DiffuseShader::bindObject(const QMatrix4x4 &modelMatrix, const QColor &color)
{
    return bind(current(), modelMatrix, color);
}

MeshProgram::Attributes DiffuseShader::bindUnshadowed(const QMatrix4x4 &modelMatrix, const QColor &color)
{
    return bind(m_unshadowed ? *m_unshadowed : current(), modelMatrix, color);
}

// Null when no plain variant is ready. The stored footprint is then left over from an earlier
// frame or was never set, so it must not be read.
const MeshProgram::ShadowFootprint *DiffuseShader::shadowFootprint() const
{
    return m_unshadowed ? &m_footprint : nullptr;
}

// Releasing sets GL's program to none, whichever is bound, so this also ends a draw begun with
// bindUnshadowed.
void DiffuseShader::release()
{
    current().program.release();
}

// Like log and programId, this builds the variant without lights if there is no current one, and
// so needs the GL context.
bool DiffuseShader::isLinked()
{
    return current().program.isLinked();
}

QString DiffuseShader::log()
{
    return current().program.log();
}

// The id is that of the current variant and changes when the lights call for another one.
GLuint DiffuseShader::programId()
{
    return current().program.programId();
}
