#pragma once

#include "scene/AbstractObject.h"

#include <QVector3D>

#include <algorithm>

// Where a node stands in the world after the last update pass: its origin,
// its own axes (0 for x, 1 for y, 2 for z) as they point in the world, scale
// included, and the room it takes.
inline QVector3D origin(const AbstractObject &node)
{
    return node.worldMatrix().column(3).toVector3D();
}

inline QVector3D axis(const AbstractObject &node, int column)
{
    return node.worldMatrix().column(column).toVector3D();
}

// The axis-aligned box that a unit shape (-1 to 1 on every axis) fills in the
// world, from its eight corners.
struct Box
{
    QVector3D low;
    QVector3D high;
};

inline Box worldBox(const AbstractObject &shape)
{
    Box box{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    for (int corner = 0; corner < 8; ++corner) {
        const QVector3D local(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
        const QVector3D p = shape.worldMatrix().map(local);
        for (int axis = 0; axis < 3; ++axis) {
            box.low[axis] = std::min(box.low[axis], p[axis]);
            box.high[axis] = std::max(box.high[axis], p[axis]);
        }
    }
    return box;
}
