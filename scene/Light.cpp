/*
 * Gives every light one delegated constructor, where an intensity or aperture left out becomes 0,
 * the value that decides its kind, and adds lights to the list passed down the tree.
 */
#include "scene/Light.h"

Light::Light(AbstractObject *parent, const QColor &color)
    : Light(parent, color, 0.0f, 0.0f)
{
}

Light::Light(AbstractObject *parent, const QColor &color, float intensity)
    : Light(parent, color, intensity, 0.0f)
{
}

Light::Light(AbstractObject *parent, const QColor &color, float intensity, float aperture)
    : AbstractObject(parent)
    , m_color(color)
    , m_intensity(intensity)
    , m_aperture(aperture)
{
}

Light::~Light() = default;

void Light::collectLights(QVector<Light *> &lights)
{
    lights.append(this);
    AbstractObject::collectLights(lights);
}
