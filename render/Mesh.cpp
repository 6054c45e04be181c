#include "render/Mesh.h"

#include "scene/MeshProgram.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <limits>

namespace {

// Meshes that nobody colours are mid grey.
constexpr int defaultGrey = 127;

void upload(QOpenGLBuffer &buffer, const void *data, qsizetype bytes)
{
    buffer.create();
    buffer.bind();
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
    const MeshProgram::Attributes bound = with.bindObject(worldMatrix(), m_color);
    QOpenGLShaderProgram &program = bound.program;
    const int vertex = bound.vertex;
    const int normal = bound.normal;

    m_vertexBuffer.bind();
    program.setAttributeBuffer(vertex, GL_FLOAT, 0, 3, 0);
    program.enableAttributeArray(vertex);
    m_vertexBuffer.release();

    // A depth program reads no normals.
    if (normal >= 0) {
        m_normalBuffer.bind();
        program.setAttributeBuffer(normal, GL_FLOAT, 0, 3, 0);
        program.enableAttributeArray(normal);
        m_normalBuffer.release();
    }

    m_indexBuffer.bind();
    QOpenGLContext::currentContext()->functions()->glDrawElements(
        GL_TRIANGLES, m_indexCount, GL_UNSIGNED_INT, nullptr);
    m_indexBuffer.release();

    if (normal >= 0)
        program.disableAttributeArray(normal);
    program.disableAttributeArray(vertex);
    with.release();
}
