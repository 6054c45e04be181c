#pragma once

#include "scene/AbstractObject.h"

#include <QVector3D>
#include <cstdint>

// A point of view. The projection lives in the camera; the placement is the
// node's local matrix (camera space to parent space: the camera sits at its
// origin, looks down -z with y up), so a camera rides on whatever it hangs from.
class Camera : public AbstractObject
{
public:
    Camera(AbstractObject *parent, std::uint32_t width, std::uint32_t height,
           float fovY, float zNear, float zFar);
    ~Camera() override;

    // Rebuilds the projection from scratch, so repeated calls never
    // accumulate. A zero width or height keeps the previous projection, so the
    // matrix always stays finite.
    void updateProjection();
    void resize(std::uint32_t width, std::uint32_t height);
    const QMatrix4x4 &projectionMatrix() const { return m_projection; }

    // Places the camera at eye, looking at centre, with up made perpendicular
    // to the viewing direction; all in the parent's coordinates. Replaces any
    // earlier placement.
    void lookAt(const QVector3D &eye, const QVector3D &centre, const QVector3D &up);

    float fovY() const { return m_fovY; }
    std::uint32_t width() const { return m_width; }
    std::uint32_t height() const { return m_height; }
    float zNear() const { return m_zNear; }
    float zFar() const { return m_zFar; }

private:
    float m_fovY;
    std::uint32_t m_width;
    std::uint32_t m_height;
    float m_zNear;
    float m_zFar;
    QMatrix4x4 m_projection;
};
