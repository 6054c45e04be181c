#pragma once

#include "scene/AbstractObject.h"

#include <QColor>

// A light of the world. Its kind is not stored: an intensity of 0 makes it
// directional, otherwise an aperture of 0 makes it a point light, otherwise a
// spot light. Its position and direction (its own +z axis) come from the
// world matrix, so a light follows whatever it hangs from.
class Light : public AbstractObject
{
public:
    Light(AbstractObject *parent, const QColor &color);
    Light(AbstractObject *parent, const QColor &color, float intensity);
    Light(AbstractObject *parent, const QColor &color, float intensity, float aperture);
    ~Light() override;

    // Appends itself before its children: lights are collected in pre-order.
    void collectLights(QVector<Light *> &lights) override;

    const QColor &color() const { return m_color; }
    float intensity() const { return m_intensity; }
    // Full opening angle of a spot light's cone, in degrees.
    float aperture() const { return m_aperture; }

private:
    QColor m_color;
    float m_intensity;
    float m_aperture;
};
