#pragma once

#include <QVector>

class Light;

// What a light is to the renderer, decided here alone for every program and
// pass that tells the kinds apart. The values are the ones the shaders'
// "type" uniform holds.
enum class LightKind : char {
    Directional = 0,
    Point = 1,
    Spot = 2
};

// An intensity of 0 makes a light directional, whatever its aperture;
// otherwise an aperture of 0 makes it a point light, and anything else a spot
// light. A NaN is not 0.
LightKind lightKind(const Light &light);

// The index of the first directional light among the first count lights
// (all of them if there are fewer), or -1: the light that casts the shadows.
int firstDirectional(const QVector<Light *> &lights, int count);
