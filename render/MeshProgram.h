#pragma once

#include <QMatrix4x4>
#include <QOpenGLShaderProgram>
#include <QRectF>

class QColor;

// What the draw pass draws the meshes with: the colour program of the
// picture, or the depth program of a shadow map. A mesh holds geometry and
// colour; the pass decides which program draws it.
class MeshProgram
{
public:
    // The bound program and where its attributes are; -1 for one it does
    // not read.
    struct Attributes
    {
        QOpenGLShaderProgram &program;
        int vertex;
        int normal;
    };

    // Where a shadow can fall: the points of the world that toMap takes to
    // x and y inside reach. Elsewhere looking a shadow up finds none.
    struct ShadowFootprint
    {
        QMatrix4x4 toMap;
        QRectF reach;
    };

    virtual ~MeshProgram() = default;

    // Binds the program, sets the object's uniforms and hands back the
    // program with its attribute locations; release() ends the object's
    // draw.
    virtual Attributes bindObject(const QMatrix4x4 &modelMatrix, const QColor &color) = 0;
    virtual void release() = 0;

    // The footprint of the shadow that the program looks up, or null when
    // it looks none up or cannot tell where it falls: then every draw looks
    // it up.
    virtual const ShadowFootprint *shadowFootprint() const { return nullptr; }
    // bindObject for a draw that lies wholly outside the footprint: it
    // draws the same picture without paying for the lookup. A draw is
    // either one or the other, so that no pixel pays for a choice.
    virtual Attributes bindUnshadowed(const QMatrix4x4 &modelMatrix, const QColor &color)
    {
        return bindObject(modelMatrix, color);
    }

    // Whether only the meshes that cast a shadow are drawn, as into a
    // shadow map.
    virtual bool drawsCastersOnly() const { return false; }
};
