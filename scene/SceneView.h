#pragma once

#include <QVector>

class AbstractObject;
class Camera;
class Light;

// What a picture is taken of: a tree, through one of its cameras, lit by
// its lights in the order they were collected.
struct SceneView
{
    AbstractObject &root;
    const Camera &camera;
    const QVector<Light *> &lights;
};
