#pragma once

#include "render/MeshBuffers.h"
#include "scene/AbstractObject.h"
#include "scene/Geometry.h"
#include "scene/Mesh.h"
#include "support/Compare.h"
#include "support/GLFixture.h"

#include <QColor>
#include <QVector>
#include <QVector3D>

#include <cstring>

// A geometry as the GPU holds it: its three buffers read back.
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

inline MeshGeometry readGeometry(GLFixture &gl, BufferSet &buffers)
{
    MeshGeometry geometry;
    const QByteArray positions = gl.readBuffer(buffers.vertices());
    const QByteArray normals = gl.readBuffer(buffers.normals());
    const QByteArray indices = gl.readBuffer(buffers.indices());
    geometry.positionBytes = positions.size();
    geometry.normalBytes = normals.size();
    geometry.indexBytes = indices.size();
    geometry.positions = meshreadback::asVector<QVector3D>(positions);
    geometry.normals = meshreadback::asVector<QVector3D>(normals);
    geometry.indices = meshreadback::asVector<unsigned int>(indices);
    return geometry;
}

// What a shape shows when it is built under a plain root: where it hangs,
// its colour, its index count and its geometry as the renderer uploads it,
// read back.
struct ShapeReadback
{
    bool hangsFromTheRoot = false; // its parent() is the root
    int rootChildren = 0;          // the root's children, the shape among them
    QColor color;
    int indexCount = -1;
    MeshGeometry geometry;
};

// Builds a Shape under a plain root, has the renderer's mesh buffers upload
// its geometry in the fixture's context and reads it back.
template<typename Shape>
ShapeReadback readShape(GLFixture &gl)
{
    gl.makeCurrent();
    AbstractObject root(nullptr);
    Shape shape(&root);
    ShapeReadback readback;
    readback.hangsFromTheRoot = shape.parent() == &root;
    readback.rootChildren = int(root.children().size());
    readback.color = shape.color();
    readback.indexCount = shape.indexCount();
    MeshBuffers buffers;
    readback.geometry = readGeometry(gl, buffers.of(shape.geometry()));
    buffers.releaseGL();
    return readback;
}

// Triangle t of an indexed list: its corners in order.
struct Triangle
{
    QVector3D a;
    QVector3D b;
    QVector3D c;

    // (b - a) x (c - a): along the side from which the corners turn
    // counter-clockwise, twice the triangle's area long.
    QVector3D cross() const { return QVector3D::crossProduct(b - a, c - a); }
};

inline Triangle triangle(const MeshGeometry &g, int t)
{
    return {g.positions.at(int(g.indices.at(3 * t))), g.positions.at(int(g.indices.at(3 * t + 1))),
            g.positions.at(int(g.indices.at(3 * t + 2)))};
}

// The first vector of a list that differs from the expected one in any bit,
// as "<what> <i>: expected (x, y, z), saw (x, y, z)", or the lists' lengths
// when they differ; empty when the lists are the same to the bit.
inline QString firstDifference(const QVector<QVector3D> &seen, const QVector<QVector3D> &expected,
                               const QString &what)
{
    if (seen.size() != expected.size())
        return QStringLiteral("%1 %2s, expected %3").arg(seen.size()).arg(what).arg(expected.size());
    for (int i = 0; i < seen.size(); ++i)
        if (!sameBits(seen.at(i), expected.at(i)))
            return QStringLiteral("%1 %2: expected %3, saw %4")
                .arg(what)
                .arg(i)
                .arg(describe(expected.at(i)), describe(seen.at(i)));
    return QString();
}

// The first index that differs from the expected one, as "index <i>
// (triangle <i / 3>): expected e, saw s", or the lists' lengths when they
// differ; empty when the lists are the same.
inline QString firstDifference(const QVector<unsigned int> &seen, const QVector<unsigned int> &expected)
{
    if (seen.size() != expected.size())
        return QStringLiteral("%1 indices, expected %2").arg(seen.size()).arg(expected.size());
    for (int i = 0; i < seen.size(); ++i)
        if (seen.at(i) != expected.at(i))
            return QStringLiteral("index %1 (triangle %2): expected %3, saw %4")
                .arg(i)
                .arg(i / 3)
                .arg(expected.at(i))
                .arg(seen.at(i));
    return QString();
}
