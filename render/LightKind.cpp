/*
 * Sorts a light into three kinds by testing intensity, then aperture, against zero.
 */
#include "render/LightKind.h"

#include "scene/Light.h"

LightKind lightKind(const Light &light)
{
    if (light.intensity() == 0.0f)
        return LightKind::Directional;
    if (light.aperture() == 0.0f)
        return LightKind::Point;
    return LightKind::Spot;
}
