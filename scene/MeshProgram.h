#pragma once

#include <QOpenGLShaderProgram>

class QColor;
class QMatrix4x4;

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

    virtual ~MeshProgram() = default;

    // Binds the program, sets the object's uniforms and hands back the
    // program with its attribute locations; release() ends the object's
    // draw.
    virtual Attributes bindObject(const QMatrix4x4 &modelMatrix, const QColor &color) = 0;
    virtual void release() = 0;

    // Whether only the meshes that cast a shadow are drawn, as into a
    // shadow map.
    virtual bool drawsCastersOnly() const { return false; }
};
