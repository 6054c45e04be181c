#pragma once

#include "render/Mesh.h"
#include "support/GLFixture.h"

#include <QVector>
#include <QVector3D>

#include <cstring>

// A mesh's geometry as the GPU holds it: its three buffers read back.
struct MeshGeometry
{
    QVector<QVector3D> positions;
    QVector<QVector3D> normals;
    QVector<unsigned int> indices;
    // The buffers' sizes in bytes, to tell a short buffer from a misread one.
    qsizetype positionBytes = 0;
    qsizetype normalBytes = 0;
    qsizetype indexBytes = 0;
};

namespace meshreadback {

template<typename T>
QVector<T> asVector(const QByteArray &bytes)
{
    QVector<T> values(bytes.size() / qsizetype(sizeof(T)));
    if (!values.isEmpty())
        std::memcpy(values.data(), bytes.constData(), size_t(values.size()) * sizeof(T));
    return values;
}

} // namespace meshreadback

inline MeshGeometry readGeometry(GLFixture &gl, Mesh &mesh)
{
    MeshGeometry geometry;
    const QByteArray positions = gl.readBuffer(mesh.vertexBuffer());
    const QByteArray normals = gl.readBuffer(mesh.normalBuffer());
    const QByteArray indices = gl.readBuffer(mesh.indexBuffer());
    geometry.positionBytes = positions.size();
    geometry.normalBytes = normals.size();
    geometry.indexBytes = indices.size();
    geometry.positions = meshreadback::asVector<QVector3D>(positions);
    geometry.normals = meshreadback::asVector<QVector3D>(normals);
    geometry.indices = meshreadback::asVector<unsigned int>(indices);
    return geometry;
}

// Exact, bit for bit: the shapes' lists are reproducible to the bit.
inline bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

inline bool sameBits(const QVector3D &a, const QVector3D &b)
{
    return sameBits(a.x(), b.x()) && sameBits(a.y(), b.y()) && sameBits(a.z(), b.z());
}

inline QString describe(const QVector3D &v)
{
    return QStringLiteral("(%1, %2, %3)")
        .arg(double(v.x()), 0, 'g', 9).arg(double(v.y()), 0, 'g', 9).arg(double(v.z()), 0, 'g', 9);
}
