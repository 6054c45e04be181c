#pragma once

#include "scene/AbstractObject.h"
#include "scene/MeshProgram.h"

#include <QColor>
#include <QOpenGLBuffer>
#include <QVector3D>

// A node with geometry: an indexed triangle list in three GPU buffers
// (positions, normals, 32-bit indices) and a surface colour. The geometry is
// uploaded once, with the GL context current, and lives only in the buffers.
class Mesh : public AbstractObject
{
public:
    explicit Mesh(AbstractObject *parent);
    ~Mesh() override;

    // Each upload replaces the whole contents of its buffer.
    void setVertices(const QVector<QVector3D> &positions);
    void setNormals(const QVector<QVector3D> &normals);
    void setIndices(const QVector<unsigned int> &indices);

    void setColor(const QColor &color);
    const QColor &color() const { return m_color; }

    // Whether the mesh casts a shadow: true unless told otherwise. A pass
    // that draws only the casters leaves the others out, their children
    // not.
    void setCastsShadow(bool casts) { m_castsShadow = casts; }
    bool castsShadow() const { return m_castsShadow; }

    // Draws this mesh with the pass's program, then its children.
    void draw(MeshProgram &program) override;

    // Where a ray in the mesh's own coordinates first meets its surface
    // from outside: the t of origin + t * direction, t >= 0, or infinity
    // when it never does or starts inside. A mesh that knows no shape is
    // never met.
    virtual float hitDistance(const QVector3D &origin, const QVector3D &direction) const;

    QOpenGLBuffer &vertexBuffer() { return m_vertexBuffer; }
    QOpenGLBuffer &normalBuffer() { return m_normalBuffer; }
    QOpenGLBuffer &indexBuffer() { return m_indexBuffer; }
    int indexCount() const { return m_indexCount; }

protected:
    // Draws the mesh itself, without its children: the whole of it, bound
    // as bindObject binds it.
    virtual void drawSelf(MeshProgram &with);
    // Draws count indices from first of the given buffers with the program
    // as it was bound for this draw, then releases it.
    static void drawIndexed(MeshProgram &with, const MeshProgram::Attributes &bound, QOpenGLBuffer &vertices,
                            QOpenGLBuffer &normals, QOpenGLBuffer &indices, int first, int count);

private:
    QColor m_color;
    QOpenGLBuffer m_vertexBuffer;
    QOpenGLBuffer m_normalBuffer;
    QOpenGLBuffer m_indexBuffer;
    int m_indexCount = 0;
    bool m_castsShadow = true;
};
