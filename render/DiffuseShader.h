#pragma once

#include "scene/LightKind.h"
#include "render/ShaderSources.h"
#include "render/MeshProgram.h"

#include <QMatrix4x4>
#include <QOpenGLShaderProgram>
#include <QRectF>
#include <QString>
#include <QVector2D>
#include <QVector>
#include <array>
#include <memory>
#include <vector>

class Camera;
class Light;
class QColor;

// The one shading program: per-fragment diffuse lighting from up to eight
// directional, point and spot lights. The colour pass sets the frame uniforms
// once a picture; the mesh drawer binds each mesh's own uniforms around its
// draw call.
//
// The program is compiled once for each sequence of light kinds that a frame
// brings (in this program, one), each variant with a term per light and
// nothing else; a frame binds the variant for its lights. In each variant the
// vertex shader works out what is linear across a triangle for every light,
// so that the fragment shader reads no uniform.
//
// With a shadow map, one directional light's term is darkened where the map
// says that something stands between the light and the fragment; that is a
// variant of its own, and without a shadow the program is the plain one.
class DiffuseShader : public MeshProgram
{
public:
    static constexpr int maxLights = 8;
    // The texture unit the shadow map is read from: the units below it are
    // left to whatever else a frame draws.
    static constexpr int shadowMapUnit = 1;

    // The kinds of the lights that reach the shader, in order, and which of
    // them is shadowed (-1: none): what a variant is compiled for.
    struct Kinds
    {
        std::array<LightKind, maxLights> kinds{};
        int count = 0;
        int shadowed = -1;

        bool operator==(const Kinds &other) const
        {
            return count == other.count && kinds == other.kinds && shadowed == other.shadowed;
        }
    };

    // The directional light whose term a shadow map darkens: its index among
    // the lights (-1: no shadow). The map holds up to cascadeCount cascades
    // side by side in one texture, each for a slice of the camera's view by
    // depth: a fragment whose depth in the view (its distance ahead of the
    // camera) is below ends[0] looks its shadow up in the first cascade,
    // below ends[1] in the second, and so on; at ends[cascadeCount - 1] and
    // beyond it is lit. For each cascade, the matrix that takes a point in
    // world space to the texture's coordinates and depth, each from 0 to 1,
    // and how far out along its normal a fragment looks its shadow up, in
    // world units, times the sine of the light's angle to the normal. The
    // map is bound to shadowMapUnit while the meshes are drawn.
    //
    // Where a lookup can find a shadow at all: the points of the world that
    // toMap takes into reach (in x and y), as ShadowMap::reach() says; empty
    // when unknown, and every draw then looks the shadow up.
    static constexpr int cascadeCount = 4;
    struct Shadow
    {
        int light = -1;
        std::array<QMatrix4x4, cascadeCount> cascades;
        std::array<float, cascadeCount> normalOffsets{};
        std::array<float, cascadeCount> ends{};
        QMatrix4x4 toMap;
        QRectF reach;
    };

    // The two shaders exactly as the variant for the kinds compiles them,
    // with the given fragment shader as load() takes it. Needs no GL context.
    static ShaderSources sources(const Kinds &kinds,
                                 const QString &fragmentShaderPath = QStringLiteral(":/Shaders/Diffuse.fs"));

    DiffuseShader();
    ~DiffuseShader();

    DiffuseShader(const DiffuseShader &) = delete;
    DiffuseShader &operator=(const DiffuseShader &) = delete;

    // Reads the two shaders compiled into the program (or another fragment
    // shader with the same interface); each variant is compiled when first
    // needed. The one without lights is built at once: false when it does
    // not compile or link, as on a GL older than the shaders need.
    // Everything needs the GL context current.
    bool load(const QString &fragmentShaderPath = QStringLiteral(":/Shaders/Diffuse.fs"));
    // Frees every variant, with the context current; load() starts again.
    void releaseGL();

    // Picks the variant for the lights and the shadow (without the shadow
    // where its variant does not link here, which is warned once), then sets the
    // view-projection matrix, the first eight lights and the shadow's matrix
    // on it. The shadow holds until the next call.
    void setFrameUniforms(const Camera &camera, const QVector<Light *> &lights, const Shadow &shadow);
    void setFrameUniforms(const Camera &camera, const QVector<Light *> &lights)
    {
        setFrameUniforms(camera, lights, Shadow());
    }
    // The program must be bound. Lights of other kinds than the variant in
    // use has bind the variant for them, which then needs its frame
    // uniforms set too.
    void setLights(const QVector<Light *> &lights);
    // Moves what is drawn by the given fraction of the viewport's half
    // width and height (normalized device coordinates), on top of the
    // camera's projection, which stays as it is; from the next
    // setFrameUniforms on. The still picture's samples
    // are drawn so.
    void setJitter(const QVector2D &offset) { m_jitter = offset; }

    // Binds the program, sets the object's uniforms and hands back the
    // program with its "vertex" and "normal" attribute locations; release()
    // ends the object's draw.
    Attributes bindObject(const QMatrix4x4 &modelMatrix, const QColor &color) override;
    void release() override;
    // With a shadow whose reach is known: the plain variant for the same
    // lights draws what lies outside it.
    const ShadowFootprint *shadowFootprint() const override;
    Attributes bindUnshadowed(const QMatrix4x4 &modelMatrix, const QColor &color) override;

    // Of the variant in use since the last setFrameUniforms (the first one is
    // compiled here if no frame has asked for one yet): whether it linked, what
    // the compiler and linker said, and its GL name for reading back what it
    // holds.
    bool isLinked();
    QString log();
    GLuint programId();

private:
    struct Variant;

    // Of the first eight lights, with the shadow of the last
    // setFrameUniforms.
    Kinds kindsOf(const QVector<Light *> &lights) const;
    Variant &variantFor(const Kinds &kinds);
    Variant &current();
    // The camera's view and projection, moved by the jitter.
    QMatrix4x4 jittered(const Camera &camera) const;
    static void writeViewProjection(Variant &variant, const QMatrix4x4 &viewProjection);
    static void writeLights(Variant &variant, const QVector<Light *> &lights);
    static Attributes bind(Variant &variant, const QMatrix4x4 &modelMatrix, const QColor &color);

    // As load() read them, without a variant's definitions.
    ShaderSources m_sources;
    std::vector<std::unique_ptr<Variant>> m_variants;
    Variant *m_current = nullptr;
    // While the frame's shadow has a known footprint: the variant without
    // the lookup, its frame uniforms set alongside.
    Variant *m_unshadowed = nullptr;
    ShadowFootprint m_footprint;
    Shadow m_shadow;
    QVector2D m_jitter;
};
