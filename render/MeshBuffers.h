#pragma once

#include "render/MeshProgram.h"

#include <QOpenGLBuffer>
#include <cstdint>
#include <memory>
#include <vector>

struct Geometry;

// One geometry on the GPU: positions, normals and 32-bit indices in three
// buffers, and the indices of its coarse triangles in a fourth if it has
// any.
class BufferSet
{
public:
    BufferSet();

    // Makes the buffers, or makes them again, with the geometry's data.
    void upload(const Geometry &geometry);
    // Buffers whose vertices change from picture to picture: made with room
    // for so many corners and indices, filled by write().
    void reserve(const void *normals, int corners, const unsigned int *indices, int indexCount);
    void writePositions(const void *positions, int corners);
    void releaseGL();
    bool isCreated() const { return m_indices.isCreated(); }

    // Draws count indices from first with the program as it was bound for
    // this draw; the caller releases the program.
    void draw(const MeshProgram::Attributes &bound, int first, int count);
    // Draws the coarse triangles in the same way.
    void drawCoarse(const MeshProgram::Attributes &bound);
    int indexCount() const { return m_indexCount; }
    // How many indices the coarse triangles have; 0 when there are none.
    int coarseIndexCount() const { return m_coarseIndexCount; }

    // For reading back what the GPU holds.
    QOpenGLBuffer &vertices() { return m_vertices; }
    QOpenGLBuffer &normals() { return m_normals; }
    QOpenGLBuffer &indices() { return m_indices; }

private:
    void drawFrom(QOpenGLBuffer &indices, const MeshProgram::Attributes &bound, int first, int count);

    QOpenGLBuffer m_vertices;
    QOpenGLBuffer m_normals;
    QOpenGLBuffer m_indices;
    QOpenGLBuffer m_coarseIndices;
    int m_indexCount = 0;
    int m_coarseIndexCount = 0;
};

// The renderer's side of the meshes: one buffer set for each geometry that
// has been drawn in this context, uploaded the first time a mesh of it is
// drawn, however many meshes share it. Everything needs the context current,
// the one the sets were made in; releaseGL() frees them.
class MeshBuffers
{
public:
    MeshBuffers();
    ~MeshBuffers();

    MeshBuffers(const MeshBuffers &) = delete;
    MeshBuffers &operator=(const MeshBuffers &) = delete;

    // The geometry's buffers, uploaded now if they were not yet.
    BufferSet &of(const Geometry &geometry);
    // How many geometries are on the GPU.
    int setCount() const { return int(m_sets.size()); }
    void releaseGL();

private:
    struct Entry
    {
        std::uint64_t geometry;
        std::unique_ptr<BufferSet> buffers;
    };
    std::vector<Entry> m_sets;
};
