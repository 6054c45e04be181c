#pragma once

#include "scene/Camera.h"

#include <QVector3D>

struct Input;

// A camera that the player turns around the point it looks at, brings closer
// or further, and (where its limits allow) moves along the ground. It keeps
// spherical coordinates around its target in the parent's frame (azimuth
// about the parent's y axis, elevation above the target's horizontal plane,
// distance), clamps them to its limits and rebuilds its placement from them
// with lookAt whenever they change, so no small turns pile up. Home gives
// back the start placement exactly, as it was first set.
//
// Only the camera marked as controlled follows the player: the active one.
class OrbitCamera : public Camera
{
public:
    struct Limits
    {
        // Degrees above the target's horizontal plane; 90 looks straight
        // down.
        float minElevation;
        float maxElevation;
        float minDistance;
        float maxDistance;
        // How far the target may move along the ground from where it
        // started; 0 keeps it in place.
        float panRange;
    };

    OrbitCamera(AbstractObject *parent, std::uint32_t width, std::uint32_t height, float fovY, float zNear,
                float zFar, const Limits &limits);
    ~OrbitCamera() override;

    // Places the camera as Camera::lookAt does, and makes that the start
    // that Home comes back to.
    void setStart(const QVector3D &eye, const QVector3D &centre, const QVector3D &up);

    void setControlled(bool controlled) { m_controlled = controlled; }
    bool isControlled() const { return m_controlled; }

    // Follows the camera controls' values and the mouse's motion while
    // controlled, the controls scaled by the frame time; then the children.
    void animate(const Input &input, const FrameClock &clock) override;

    // Goes back to the start placement.
    void home();
    bool isAtStart() const { return m_atStart; }

    float azimuth() const { return m_azimuth; }
    float elevation() const { return m_elevation; }
    float distance() const { return m_distance; }
    QVector3D target() const { return m_target; }
    const Limits &limits() const { return m_limits; }

private:
    // Sets the coordinates within the limits and places the camera.
    void moveTo(float azimuth, float elevation, float distance, const QVector3D &target);
    void place();

    Limits m_limits;
    bool m_controlled = false;
    QVector3D m_startEye;
    QVector3D m_startCentre;
    QVector3D m_startUp;
    // The orbit in degrees and the parent's units.
    float m_azimuth = 0.0f;
    float m_elevation = 0.0f;
    float m_distance = 1.0f;
    QVector3D m_target;
    bool m_atStart = true;
};
