/*
 * Puts a mesh's geometry into GPU buffers and draws it as indexed triangles. The setters upload
 * through one helper, and the index upload also records the count that a whole draw uses. Drawing
 * goes from draw(), which decides whether this mesh takes part in the pass, through drawSelf(),
 * which binds the program for the object, to drawIndexed(), which points the attributes at the
 * buffers, issues the call and undoes the bindings.
 */
#include "render/Mesh.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cstdint>
#include <limits>

namespace {

// Meshes that nobody colours are mid grey.
constexpr int defaultGrey = 127;

void upload(QOpenGLBuffer &buffer, const void *data, qsizetype bytes)
{
    buffer.create();
    buffer.bind();
    // The usage pattern has to be set before allocate(), which hands it to GL along with the data.
    buffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    buffer.allocate(data, int(bytes));
    buffer.release();
}

} // namespace

Mesh::Mesh(AbstractObject *parent)
    : AbstractObject(parent)
    , m_color(defaultGrey, defaultGrey, defaultGrey, 255)
    , m_vertexBuffer(QOpenGLBuffer::VertexBuffer)
    , m_normalBuffer(QOpenGLBuffer::VertexBuffer)
    , m_indexBuffer(QOpenGLBuffer::IndexBuffer)
{
}

// The three buffers free their GL objects in their own destructors (index,
// normal, vertex), with the view's context current.
Mesh::~Mesh() = default;

void Mesh::setVertices(const QVector<QVector3D> &positions)
{
    upload(m_vertexBuffer, positions.constData(), positions.size() * qsizetype(sizeof(QVector3D)));
}

void Mesh::setNormals(const QVector<QVector3D> &normals)
{
    upload(m_normalBuffer, normals.constData(), normals.size() * qsizetype(sizeof(QVector3D)));
}

void Mesh::setIndices(const QVector<unsigned int> &indices)
{
    upload(m_indexBuffer, indices.constData(), indices.size() * qsizetype(sizeof(unsigned int)));
    m_indexCount = int(indices.size());
}

float Mesh::hitDistance(const QVector3D &, const QVector3D &) const
{
    // Infinity is never nearer than a real hit, so a search for the smallest distance passes this
    // mesh over.
    return std::numeric_limits<float>::infinity();
}

void Mesh::setColor(const QColor &color)
{
    m_color = color;
}

void Mesh::draw(MeshProgram &program)
{
    if (m_castsShadow || !program.drawsCastersOnly())
        drawSelf(program);
    AbstractObject::draw(program);
}

void Mesh::drawSelf(MeshProgram &with)
{
    drawIndexed(with, with.bindObject(worldMatrix(), m_color), m_vertexBuffer, m_normalBuffer, m_indexBuffer, 0,
                m_indexCount);
}

void Mesh::drawIndexed(MeshProgram &with, const MeshProgram::Attributes &bound, QOpenGLBuffer &vertices,
                       QOpenGLBuffer &normals, QOpenGLBuffer &indices, int first, int count)
{
    QOpenGLShaderProgram &program = bound.program;
    const int vertex = bound.vertex;
    const int normal = bound.normal;

    vertices.bind();
    program.setAttributeBuffer(vertex, GL_FLOAT, 0, 3, 0);
    program.enableAttributeArray(vertex);
    // The attribute remembers the buffer it was pointed at, so the binding can go before the draw.
    vertices.release();

    // A depth program reads no normals.
    if (normal >= 0) {
        normals.bind();
        program.setAttributeBuffer(normal, GL_FLOAT, 0, 3, 0);
        program.enableAttributeArray(normal);
        normals.release();
    }

    // Unlike the vertex buffers, this one has to stay bound until glDrawElements has been called.
    // A first of 6 becomes a byte offset of 24 with 4-byte indices.
    indices.bind();
    // GL takes the offset into the bound index buffer as a pointer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    const auto offset = reinterpret_cast<const void *>(std::uintptr_t(first) * sizeof(unsigned int));
    QOpenGLContext::currentContext()->functions()->glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, offset);
    indices.release();

    // An array left enabled would still be read by a later draw that sets up no such attribute.
    if (normal >= 0)
        program.disableAttributeArray(normal);
    program.disableAttributeArray(vertex);
    with.release();
}
