#include "world/Scene.h"

#include "scene/KeyboardState.h"

#include <QColor>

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

// The car is picked up when the hook comes this close to the centre of its
// roof, and dropped when the hook comes this close to the compactor's middle.
constexpr double pickUpDistance = 0.4;
constexpr double dropDistance = 1.0;

constexpr int overviewKey = Qt::Key_1;
constexpr int frontKey = Qt::Key_2;
constexpr int chaseKey = Qt::Key_3;

} // namespace

Scene::Scene()
    : AbstractObject(nullptr)
    , m_ground(this)
    , m_car(this)
    , m_compactor(this)
    , m_crane(this)
    , m_overviewCamera(this, initialWidth, initialHeight, fovY, zNear, zFar)
    , m_frontCamera(&m_crane, initialWidth, initialHeight, fovY, zNear, zFar)
    , m_chaseCamera(&m_crane, initialWidth, initialHeight, fovY, zNear, zFar)
    , m_activeCameraIndex(0)
    , m_pointLight1(this, white, pointLightIntensity)
    , m_pointLight2(this, white, pointLightIntensity)
    , m_directionalLight(this, white)
    , m_transferState(OnGround)
{
    m_ground.localMatrix().scale(groundHalfWidth);
    m_ground.setColor(groundColor);

    m_car.localMatrix().translate(-7, 0, 0);
    m_compactor.localMatrix().translate(6, 0, -5);
    m_compactor.localMatrix().rotate(-30, 0, 1, 0);

    const QVector3D up(0, 1, 0);
    m_overviewCamera.lookAt({20, 20, 10}, {0, 0, 0}, up);
    // The front and chase cameras ride on the crane: these are in its frame.
    m_frontCamera.lookAt({0, 1, 1}, {0, 1, 2}, up);
    m_chaseCamera.lookAt({0, 8, -16}, {0, 0, 0}, up);

    m_pointLight1.localMatrix().translate(40, 40, 40);
    m_pointLight2.localMatrix().translate(-40, 30, 40);
    m_directionalLight.localMatrix().rotate(45, 1, 0, 0);
}

// Members go in reverse order; no node follows a link while being destroyed,
// so it does not matter where the car hangs by then.
Scene::~Scene() = default;

void Scene::animate(const KeyboardState &keyboard, const FrameClock &clock)
{
    if (keyboard.isPressed(overviewKey))
        m_activeCameraIndex = 0;
    else if (keyboard.isPressed(frontKey))
        m_activeCameraIndex = 1;
    else if (keyboard.isPressed(chaseKey))
        m_activeCameraIndex = 2;
    AbstractObject::animate(keyboard, clock);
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
        }
    } else if (m_transferState == OnHook) {
        const QVector3D toCompactor = m_crane.hookPosition() - m_compactor.position();
        if (double(toCompactor.length()) < dropDistance) {
            // Set down on the compactor's origin, between its plates.
            m_car.setParent(&m_compactor);
            m_car.localMatrix().setToIdentity();
            m_compactor.crush(&m_car);
            m_transferState = InCompactor;
        }
    }
    AbstractObject::interact();
}

Camera *Scene::activeCamera()
{
    switch (m_activeCameraIndex) {
    case 0:
        return &m_overviewCamera;
    case 1:
        return &m_frontCamera;
    default:
        return &m_chaseCamera;
    }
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
