/*
 * Builds the perspective matrix from the stored size, angle and depth range, and places the camera
 * by writing the node's local matrix.
 */
#include "scene/Camera.h"

Camera::Camera(AbstractObject *parent, std::uint32_t width, std::uint32_t height,
               float fovY, float zNear, float zFar)
    : AbstractObject(parent)
    , m_fovY(fovY)
    , m_width(width)
    , m_height(height)
    , m_zNear(zNear)
    , m_zFar(zFar)
{
    updateProjection();
}

Camera::~Camera() = default;

void Camera::updateProjection()
{
    if (m_width == 0 || m_height == 0)
        return;
    // Converted before dividing: 1280 by 720 gives about 1.78, where integer division would give
    // 1.
    const float aspect = float(m_width) / float(m_height);
    m_projection.setToIdentity();
    m_projection.perspective(m_fovY, aspect, m_zNear, m_zFar);
}

void Camera::resize(std::uint32_t width, std::uint32_t height)
{
    m_width = width;
    m_height = height;
    updateProjection();
}

void Camera::lookAt(const QVector3D &eye, const QVector3D &centre, const QVector3D &up)
{
    QMatrix4x4 view;
    view.lookAt(eye, centre, up);
    // A view matrix takes parent space to camera space; the local matrix goes the other way, hence
    // the inverse.
    localMatrix() = view.inverted();
}
