#include "world/Scene.h"

#include "scene/Input.h"

#include <QColor>
#include <QVector2D>

#include <cmath>

namespace {

constexpr std::uint32_t initialWidth = 800;
constexpr std::uint32_t initialHeight = 600;
constexpr float fovY = 45.0f;
constexpr float zNear = 0.01f;
constexpr float zFar = 100.0f;

constexpr float pointLightIntensity = 5000.0f;
const QColor white(255, 255, 255, 255);
const QColor groundColor(16, 64, 16, 255);
constexpr float groundHalfWidth = 100.0f;

// The overview turns around the point it looks at from a few degrees above
// the ground to straight down, and its target moves along the ground within
// 25 of the yard's middle. At 60 at the most from that target, every machine
// within 15 of the middle stays inside the cameras' far plane at 100.
constexpr OrbitCamera::Limits overviewLimits{5.0f, 90.0f, 4.0f, 60.0f, 25.0f};
// The chase camera turns around the crane and rides with it.
constexpr OrbitCamera::Limits chaseLimits{5.0f, 90.0f, 4.0f, 40.0f, 0.0f};

double horizontalDistance(const QVector3D &a, const QVector3D &b)
{
    return double(QVector2D(a.x() - b.x(), a.z() - b.z()).length());
}

} // namespace

Scene::Scene()
    : AbstractObject(nullptr)
    , m_ground(this)
    , m_car(this)
    , m_compactor(this)
    , m_crane(this)
    , m_overviewCamera(this, initialWidth, initialHeight, fovY, zNear, zFar, overviewLimits)
    , m_frontCamera(&m_crane, initialWidth, initialHeight, fovY, zNear, zFar)
    , m_chaseCamera(&m_crane, initialWidth, initialHeight, fovY, zNear, zFar, chaseLimits)
    , m_activeCameraIndex(YardReport::Overview)
    , m_pointLight1(this, white, pointLightIntensity)
    , m_pointLight2(this, white, pointLightIntensity)
    , m_directionalLight(this, white)
    , m_transferState(OnGround)
    , m_guide(nullptr)
{
    m_ground.localMatrix().scale(groundHalfWidth);
    m_ground.setColor(groundColor);
    // Everything stands on the ground: there is nothing under it to shadow.
    m_ground.setCastsShadow(false);

    m_car.localMatrix().translate(-7, 0, 0);
    m_compactor.localMatrix().translate(6, 0, -5);
    m_compactor.localMatrix().rotate(-30, 0, 1, 0);

    const QVector3D up(0, 1, 0);
    m_overviewCamera.setStart({20, 20, 10}, {0, 0, 0}, up);
    // The front and chase cameras ride on the crane: these are in its frame.
    m_frontCamera.lookAt({0, 1, 1}, {0, 1, 2}, up);
    m_chaseCamera.setStart({0, 8, -16}, {0, 0, 0}, up);

    m_pointLight1.localMatrix().translate(40, 40, 40);
    m_pointLight2.localMatrix().translate(-40, 30, 40);
    m_directionalLight.localMatrix().rotate(45, 1, 0, 0);
}

// Members go in reverse order; no node follows a link while being destroyed,
// so it does not matter where the car hangs by then.
Scene::~Scene() = default;

void Scene::animate(const Input &input, const FrameClock &clock)
{
    m_events.clear();
    if (!m_started) {
        m_events.add(YardEvents::NewYard);
        m_started = true;
    }

    // The first camera asked for wins.
    const ControlValues &controls = input.controls;
    if (controls.value(Control::OverviewCamera) > 0.0f)
        m_activeCameraIndex = YardReport::Overview;
    else if (controls.value(Control::FrontCamera) > 0.0f)
        m_activeCameraIndex = YardReport::Front;
    else if (controls.value(Control::ChaseCamera) > 0.0f)
        m_activeCameraIndex = YardReport::Chase;
    m_overviewCamera.setControlled(activeCamera() == &m_overviewCamera);
    m_chaseCamera.setControlled(activeCamera() == &m_chaseCamera);

    const bool crushing = m_compactor.phase() != Compactor::Idle;
    AbstractObject::animate(input, clock);
    if (crushing && m_compactor.phase() == Compactor::Idle)
        m_events.add(YardEvents::CrushEnded);

    const Crane::Motion &crane = m_crane.motion();
    m_events.driving = crane.driving;
    m_events.steering = crane.steering;
    m_events.slewing = crane.slewing;
    m_events.boom = crane.boom;
    m_events.jib = crane.jib;
}

void Scene::interact()
{
    if (m_transferState == OnGround) {
        const QVector3D toCar = m_crane.hookPosition() - m_car.position();
        if (double(toCar.length()) < pickUpDistance) {
            // The car hangs upright under the hook disc with its roof centre
            // on the hook's reference point; the hook node's y axis points down.
            m_car.setParent(m_crane.hook());
            QMatrix4x4 &local = m_car.localMatrix();
            local.setToIdentity();
            local.translate(0, 1.7f, 0);
            local.rotate(180, 0, 0, 1);
            m_transferState = OnHook;
            m_events.add(YardEvents::PickedUp);
        }
    } else if (m_transferState == OnHook) {
        const QVector3D toCompactor = m_crane.hookPosition() - m_compactor.position();
        if (double(toCompactor.length()) < dropDistance) {
            // Set down on the compactor's origin, between its plates.
            m_car.setParent(&m_compactor);
            m_car.localMatrix().setToIdentity();
            m_compactor.crush(&m_car);
            m_transferState = InCompactor;
            m_events.add(YardEvents::SetDown);
            m_events.add(YardEvents::CrushStarted);
        }
    }
    AbstractObject::interact();
    m_events.compacting = m_compactor.phase() != Compactor::Idle;
}

Camera *Scene::activeCamera()
{
    switch (m_activeCameraIndex) {
    case YardReport::Overview:
        return &m_overviewCamera;
    case YardReport::Front:
        return &m_frontCamera;
    case YardReport::Chase:
        break;
    }
    return &m_chaseCamera;
}

// All three cameras follow the view's shape, so that no picture is stretched.
void Scene::resize(int width, int height)
{
    const auto w = static_cast<std::uint32_t>(std::max(width, 0));
    const auto h = static_cast<std::uint32_t>(std::max(height, 0));
    m_overviewCamera.resize(w, h);
    m_frontCamera.resize(w, h);
    m_chaseCamera.resize(w, h);
}

void Scene::updateWorldMatrix()
{
    AbstractObject::updateWorldMatrix();
    if (isGuideShown()) {
        aimGuide();
        m_guide.updateWorldMatrix();
    }
}

void Scene::setGuideShown(bool shown)
{
    if (shown == isGuideShown())
        return;
    m_guide.setParent(shown ? this : nullptr);
    if (shown) {
        aimGuide();
        m_guide.updateWorldMatrix();
    }
}

// The line goes straight down from the hook, or from under the car while it
// hangs there, to the first surface below that is not the hook's own load.
void Scene::aimGuide()
{
    const QVector3D hook = m_crane.hookPosition();
    HookGuide::Aim aim;
    aim.from = hook;
    if (m_transferState == OnHook)
        aim.from.setY(m_car.worldMatrix().map(QVector3D(0, 0, 0)).y());
    const QVector3D ground(aim.from.x(), 0, aim.from.z());
    if (aim.from.y() < 0) {
        aim.to = ground;
        aim.look = HookGuide::BelowGround;
    } else {
        const float depth = HookGuide::depthBelow(*this, aim.from, {&m_guide, m_crane.hook()});
        aim.to = std::isinf(depth) ? ground : aim.from - QVector3D(0, depth, 0);
        const YardReport now = report();
        const QVector3D target = now.target == YardReport::Roof ? m_car.position() : m_compactor.position();
        if (now.target != YardReport::NoTarget && horizontalDistance(hook, target) < now.actsUnder)
            aim.look = HookGuide::OnTarget;
    }
    m_guide.aim(aim);
}

YardReport Scene::report() const
{
    YardReport report;
    report.camera = m_activeCameraIndex;
    switch (m_transferState) {
    case OnGround:
        report.car = YardReport::CarOnGround;
        report.target = YardReport::Roof;
        report.hookDistance = double((m_crane.hookPosition() - m_car.position()).length());
        report.actsUnder = pickUpDistance;
        break;
    case OnHook:
        report.car = YardReport::CarOnHook;
        report.target = YardReport::Compactor;
        report.hookDistance = double((m_crane.hookPosition() - m_compactor.position()).length());
        report.actsUnder = dropDistance;
        break;
    case InCompactor:
        // The compactor goes back to rest once its one cycle is over.
        report.car = m_compactor.phase() == Compactor::Idle ? YardReport::CarCrushed : YardReport::CarInCompactor;
        report.target = YardReport::NoTarget;
        break;
    }
    report.paused = m_paused;
    return report;
}
