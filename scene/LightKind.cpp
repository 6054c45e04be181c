/*
 * Derives a light's kind from its intensity and aperture, and uses that same test to find the
 * first directional light.
 */
#include "scene/LightKind.h"

#include "scene/Light.h"

#include <algorithm>

LightKind lightKind(const Light &light)
{
    if (light.intensity() == 0.0f)
        return LightKind::Directional;
    if (light.aperture() == 0.0f)
        return LightKind::Point;
    return LightKind::Spot;
}

int firstDirectional(const QVector<Light *> &lights, int count)
{
    // A count of 0 or less leaves the loop nothing to visit, so the result is -1.
    const int considered = int(std::min<qsizetype>(lights.size(), count));
    for (int i = 0; i < considered; ++i)
        if (lightKind(*lights.at(i)) == LightKind::Directional)
            return i;
    return -1;
}
