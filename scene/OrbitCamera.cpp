#include "scene/OrbitCamera.h"

#include "scene/FrameClock.h"
#include "scene/Input.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// The camera controls turn the camera at this rate while asked for in full;
// the zoom controls change the distance by this factor per second.
constexpr float keyDegreesPerSecond = 60.0f;
constexpr float keyZoomPerSecond = 2.0f;
// A drag over the whole height of the view turns the camera half round.
constexpr float dragDegreesPerViewHeight = 180.0f;
// One wheel notch brings the camera this much of its distance closer.
constexpr float wheelZoomPerNotch = 0.85f;

float withinHalfTurn(float degrees)
{
    const float wrapped = std::remainder(degrees, 360.0f);
    return wrapped == 180.0f ? -180.0f : wrapped;
}

} // namespace

OrbitCamera::OrbitCamera(AbstractObject *parent, std::uint32_t width, std::uint32_t height, float fovY, float zNear,
                         float zFar, const Limits &limits)
    : Camera(parent, width, height, fovY, zNear, zFar)
    , m_limits(limits)
{
}

OrbitCamera::~OrbitCamera() = default;

void OrbitCamera::setStart(const QVector3D &eye, const QVector3D &centre, const QVector3D &up)
{
    m_startEye = eye;
    m_startCentre = centre;
    m_startUp = up;
    home();
}

void OrbitCamera::home()
{
    const QVector3D offset = m_startEye - m_startCentre;
    m_distance = offset.length();
    m_elevation = float(qRadiansToDegrees(std::asin(double(offset.y()) / double(m_distance))));
    m_azimuth = float(qRadiansToDegrees(std::atan2(double(offset.x()), double(offset.z()))));
    m_target = m_startCentre;
    m_atStart = true;
    // The start as it was set, not as the coordinates give it back, which
    // would differ in the last bits.
    lookAt(m_startEye, m_startCentre, m_startUp);
}

void OrbitCamera::animate(const Input &input, const FrameClock &clock)
{
    if (m_controlled) {
        const CameraMotion &motion = input.camera;
        if (motion.homeAsked())
            home();
        const float dt = clock.frameTime();
        // Between -1 and 1: one control asked for in full gives the whole rate.
        const ControlValues &controls = input.controls;
        const auto asked = [&controls](Control more, Control less) {
            return controls.value(more) - controls.value(less);
        };
        // The keys move the camera; a drag moves the yard under the mouse,
        // so the camera goes the other way round.
        const float azimuth = m_azimuth + asked(Control::OrbitRight, Control::OrbitLeft) * keyDegreesPerSecond * dt
                              - motion.dragAcross() * dragDegreesPerViewHeight;
        const float elevation = m_elevation + asked(Control::OrbitUp, Control::OrbitDown) * keyDegreesPerSecond * dt
                                - motion.dragUp() * dragDegreesPerViewHeight;
        const float zoomKeys = asked(Control::ZoomIn, Control::ZoomOut) * dt;
        const float distance = m_distance * std::pow(keyZoomPerSecond, -zoomKeys)
                               * std::pow(wheelZoomPerNotch, motion.wheelNotches());

        // The yard under the mouse follows it: a drag over the view's height
        // moves the target by what the view shows of the ground's height at
        // the target's distance.
        QVector3D target = m_target;
        if (m_limits.panRange > 0.0f && (motion.panAcross() != 0.0f || motion.panUp() != 0.0f)) {
            const double radians = qDegreesToRadians(double(m_azimuth));
            const QVector3D right(float(std::cos(radians)), 0.0f, float(-std::sin(radians)));
            const QVector3D ahead(float(-std::sin(radians)), 0.0f, float(-std::cos(radians)));
            const float viewHeight = 2.0f * m_distance * float(std::tan(qDegreesToRadians(double(fovY()) / 2.0)));
            target -= (right * motion.panAcross() + ahead * motion.panUp()) * viewHeight;
        }
        moveTo(azimuth, elevation, distance, target);
    }
    Camera::animate(input, clock);
}

void OrbitCamera::moveTo(float azimuth, float elevation, float distance, const QVector3D &target)
{
    azimuth = withinHalfTurn(azimuth);
    elevation = std::clamp(elevation, m_limits.minElevation, m_limits.maxElevation);
    distance = std::clamp(distance, m_limits.minDistance, m_limits.maxDistance);
    QVector3D ground = target - m_startCentre;
    ground.setY(0.0f);
    QVector3D within = target;
    if (ground.length() > m_limits.panRange) {
        within = m_startCentre + ground * (m_limits.panRange / ground.length());
        within.setY(target.y());
    }
    if (azimuth == m_azimuth && elevation == m_elevation && distance == m_distance && within == m_target)
        return;
    m_azimuth = azimuth;
    m_elevation = elevation;
    m_distance = distance;
    m_target = within;
    m_atStart = false;
    place();
}

// Up is the way the eye moves as the elevation grows, so that it stays
// defined when the camera looks straight down.
void OrbitCamera::place()
{
    const double azimuth = qDegreesToRadians(double(m_azimuth));
    const double elevation = qDegreesToRadians(double(m_elevation));
    const QVector3D offset(float(std::cos(elevation) * std::sin(azimuth)), float(std::sin(elevation)),
                           float(std::cos(elevation) * std::cos(azimuth)));
    const QVector3D up(float(-std::sin(elevation) * std::sin(azimuth)), float(std::cos(elevation)),
                       float(-std::sin(elevation) * std::cos(azimuth)));
    lookAt(m_target + offset * m_distance, m_target, up);
}
