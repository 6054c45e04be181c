/*
 * Keeps positions, normals and indices on the GPU and draws indexed triangles from them.
 * MeshBuffers finds a set by the geometry's id and fills it through upload() on first use; a
 * caller with moving vertices instead calls reserve() once and then writePositions(). Both ways of
 * drawing end in drawFrom(), which points the bound program's attributes at the buffers and
 * disables them again afterwards.
 */
#include "render/MeshBuffers.h"

#include "render/GLObjects.h"
#include "scene/Geometry.h"

#include <QVector3D>

#include <cstdint>

namespace {

void upload(QOpenGLBuffer &buffer, const void *data, qsizetype bytes, QOpenGLBuffer::UsagePattern usage)
{
    // A buffer made earlier keeps its GL name; allocate() gives it new storage, and null data
    // leaves that storage's contents undefined.
    if (!buffer.isCreated())
        buffer.create();
    buffer.bind();
    buffer.setUsagePattern(usage);
    buffer.allocate(data, int(bytes));
    buffer.release();
}

} // namespace

BufferSet::BufferSet()
    : m_vertices(QOpenGLBuffer::VertexBuffer)
    , m_normals(QOpenGLBuffer::VertexBuffer)
    , m_indices(QOpenGLBuffer::IndexBuffer)
    , m_coarseIndices(QOpenGLBuffer::IndexBuffer)
{
}

void BufferSet::upload(const Geometry &geometry)
{
    constexpr auto vector = qsizetype(sizeof(QVector3D));
    ::upload(m_vertices, geometry.positions.constData(), geometry.positions.size() * vector,
             QOpenGLBuffer::StaticDraw);
    ::upload(m_normals, geometry.normals.constData(), geometry.normals.size() * vector, QOpenGLBuffer::StaticDraw);
    constexpr auto index = qsizetype(sizeof(unsigned int));
    ::upload(m_indices, geometry.indices.constData(), geometry.indices.size() * index, QOpenGLBuffer::StaticDraw);
    m_indexCount = geometry.indexCount();
    // Without coarse triangles an earlier coarse buffer is left as it is; the count of 0 set below
    // is what tells callers not to draw it.
    if (!geometry.coarseIndices.isEmpty())
        ::upload(m_coarseIndices, geometry.coarseIndices.constData(), geometry.coarseIndices.size() * index,
                 QOpenGLBuffer::StaticDraw);
    m_coarseIndexCount = int(geometry.coarseIndices.size());
}

// The positions are undefined until writePositions() fills them, so that call has to come before
// the first draw.
void BufferSet::reserve(const void *normals, int corners, const unsigned int *indices, int indexCount)
{
    constexpr auto vector = qsizetype(sizeof(QVector3D));
    ::upload(m_vertices, nullptr, corners * vector, QOpenGLBuffer::DynamicDraw);
    ::upload(m_normals, normals, corners * vector, QOpenGLBuffer::StaticDraw);
    ::upload(m_indices, indices, indexCount * qsizetype(sizeof(unsigned int)), QOpenGLBuffer::StaticDraw);
    m_indexCount = indexCount;
    m_coarseIndexCount = 0;
}

void BufferSet::writePositions(const void *positions, int corners)
{
    m_vertices.bind();
    // Writes into the storage that reserve() made and cannot grow it, so corners must not exceed
    // the number reserved.
    m_vertices.write(0, positions, corners * int(sizeof(QVector3D)));
    m_vertices.release();
}

void BufferSet::releaseGL()
{
    m_coarseIndices.destroy();
    m_indices.destroy();
    m_normals.destroy();
    m_vertices.destroy();
    m_indexCount = 0;
    m_coarseIndexCount = 0;
}

void BufferSet::draw(const MeshProgram::Attributes &bound, int first, int count)
{
    drawFrom(m_indices, bound, first, count);
}

void BufferSet::drawCoarse(const MeshProgram::Attributes &bound)
{
    drawFrom(m_coarseIndices, bound, 0, m_coarseIndexCount);
}

void BufferSet::drawFrom(QOpenGLBuffer &indices, const MeshProgram::Attributes &bound, int first, int count)
{
    QOpenGLShaderProgram &program = bound.program;
    const int vertex = bound.vertex;
    const int normal = bound.normal;

    m_vertices.bind();
    program.setAttributeBuffer(vertex, GL_FLOAT, 0, 3, 0);
    program.enableAttributeArray(vertex);
    // The attribute remembers the buffer that was bound when it was set, so the binding can go
    // before the draw.
    m_vertices.release();

    // A depth program reads no normals.
    if (normal >= 0) {
        m_normals.bind();
        program.setAttributeBuffer(normal, GL_FLOAT, 0, 3, 0);
        program.enableAttributeArray(normal);
        m_normals.release();
    }

    // Unlike the vertex buffers, the index buffer has to stay bound through the draw call. The
    // offset is in bytes while first counts indices: 6 becomes 24.
    indices.bind();
    // GL takes the offset into the bound index buffer as a pointer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    const auto offset = reinterpret_cast<const void *>(std::uintptr_t(first) * sizeof(unsigned int));
    gl().glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, offset);
    indices.release();

    // An array left enabled would stay live for later draws, such as those of a depth program that
    // sets no normals.
    if (normal >= 0)
        program.disableAttributeArray(normal);
    program.disableAttributeArray(vertex);
}

MeshBuffers::MeshBuffers() = default;

// The buffers free their GL objects in their own destructors, with the
// context current.
MeshBuffers::~MeshBuffers() = default;

// A yard has a handful of geometries: a look along the list is quicker
// than any map.
BufferSet &MeshBuffers::of(const Geometry &geometry)
{
    for (const Entry &entry : m_sets) {
        if (entry.geometry == geometry.id)
            return *entry.buffers;
    }
    // The sets sit behind pointers, so a reference handed out earlier stays good when the list
    // grows, until releaseGL() clears it.
    m_sets.push_back({geometry.id, std::make_unique<BufferSet>()});
    BufferSet &set = *m_sets.back().buffers;
    set.upload(geometry);
    return set;
}

void MeshBuffers::releaseGL()
{
    for (Entry &entry : m_sets)
        entry.buffers->releaseGL();
    m_sets.clear();
}
