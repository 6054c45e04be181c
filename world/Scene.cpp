#include "world/Scene.h"

#include "scene/FrameClock.h"
#include "scene/Input.h"
#include "world/CarLayout.h"

#include <QColor>
#include <QVector2D>

#include <algorithm>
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

// The pile beside the compactor, in the compactor's frame (its press along
// z): blocks three high, four along the press, in rows further and further
// out from its side. A crushed car is 2.4 wide, 1.5 high and about 0.6 long.
constexpr int pileLayers = 3;
constexpr int pileRows = 4;
constexpr float blockHeight = 1.5f;
constexpr float pileRowPitch = 1.0f;
constexpr float pileColumnPitch = 2.6f;
constexpr float pileNearSide = 2.6f;
// How far up a pushed block hops on its way, so that it comes down on the
// blocks before it.
constexpr float pushHop = 0.5f;
constexpr float pi = 3.14159265f;

QVector3D pileSlot(int block)
{
    const int layer = block % pileLayers;
    const int row = (block / pileLayers) % pileRows;
    const int column = block / (pileLayers * pileRows);
    return {pileNearSide + float(column) * pileColumnPitch, float(layer) * blockHeight,
            (float(row) - float(pileRows - 1) / 2.0f) * pileRowPitch};
}

} // namespace

Scene::Scene(int cars)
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

    // The other cars come after every other part of the yard, so that the
    // passes meet the yard's own parts in the order of a yard of one car.
    const QVector<CarLayout::Place> places = CarLayout::places(cars);
    for (int i = 1; i < places.size(); ++i) {
        auto car = std::make_unique<Car>(this);
        car->localMatrix().translate(float(places[i].at.x()), 0, float(places[i].at.y()));
        car->setColor(places[i].color);
        m_moreCars.push_back(std::move(car));
    }
    m_transfers.assign(std::size_t(places.size()), OnGround);
    m_piled.fill(false, places.size());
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
    if (m_pushing >= 0)
        push(clock.frameTime());
    if (crushing && m_compactor.phase() == Compactor::Idle) {
        m_events.add(YardEvents::CrushEnded, m_inCompactor);
        // The block leaves the press from the next frame on, on a mount of
        // its own that carries it to the pile: its own matrix keeps the
        // squeeze as the press left it.
        m_pushing = m_inCompactor;
        m_pushed = 0.0f;
        m_blockMounts.push_back(std::make_unique<AbstractObject>(&m_compactor));
        car(m_pushing).setParent(m_blockMounts.back().get());
    }

    const Crane::Motion &crane = m_crane.motion();
    m_events.driving = crane.driving;
    m_events.steering = crane.steering;
    m_events.slewing = crane.slewing;
    m_events.boom = crane.boom;
    m_events.jib = crane.jib;
}

// Slid out sideways from between the plates, with a little hop, onto its
// place on the pile, easing in and out.
void Scene::push(float seconds)
{
    m_pushed = std::min(m_pushed + std::max(seconds, 0.0f), pushSeconds);
    const float s = m_pushed / pushSeconds;
    const float eased = s * s * (3.0f - 2.0f * s);
    const QVector3D slot = pileSlot(int(m_blockMounts.size()) - 1);
    QMatrix4x4 &local = m_blockMounts.back()->localMatrix();
    local.setToIdentity();
    local.translate(slot * eased + QVector3D(0.0f, pushHop * std::sin(pi * s), 0.0f));
    if (m_pushed >= pushSeconds) {
        m_piled[m_pushing] = true;
        m_events.add(YardEvents::BlockPiled, m_pushing);
        m_pushing = -1;
        m_inCompactor = -1;
    }
}

bool Scene::isCompactorBusy() const
{
    return m_compactor.phase() != Compactor::Idle || m_pushing >= 0;
}

int Scene::carOnHook() const
{
    for (std::size_t i = 0; i < m_transfers.size(); ++i) {
        if (m_transfers[i] == OnHook)
            return int(i);
    }
    return -1;
}

int Scene::nearestWaitingCar() const
{
    const QVector3D hook = m_crane.hookPosition();
    int nearest = -1;
    double nearestDistance = 0.0;
    for (int i = 0; i < carCount(); ++i) {
        if (m_transfers[std::size_t(i)] != OnGround)
            continue;
        const double distance = double((hook - car(i).position()).length());
        if (nearest < 0 || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// One car at a time moves, and at most one in a frame: a pick-up is followed
// by the drop's test in the next frame at the earliest. Of the cars on the
// ground, the first in the yard's order that the hook is close enough to
// goes.
void Scene::interact()
{
    m_waitingOverBusy = false;
    const int hooked = carOnHook();
    if (hooked < 0) {
        const QVector3D hook = m_crane.hookPosition();
        for (int i = 0; i < carCount(); ++i) {
            if (m_transfers[std::size_t(i)] != OnGround)
                continue;
            const QVector3D toCar = hook - car(i).position();
            if (double(toCar.length()) < pickUpDistance) {
                pickUp(i);
                break;
            }
        }
    } else {
        const QVector3D toCompactor = m_crane.hookPosition() - m_compactor.position();
        if (double(toCompactor.length()) < dropDistance) {
            if (isCompactorBusy())
                m_waitingOverBusy = true;
            else
                setDown(hooked);
        }
    }
    AbstractObject::interact();
    m_events.compacting = m_compactor.phase() != Compactor::Idle;
}

// The car hangs upright under the hook disc with its roof centre on the
// hook's reference point; the hook node's y axis points down.
void Scene::pickUp(int index)
{
    Car &picked = car(index);
    picked.setParent(m_crane.hook());
    QMatrix4x4 &local = picked.localMatrix();
    local.setToIdentity();
    local.translate(0, 1.7f, 0);
    local.rotate(180, 0, 0, 1);
    m_transfers[std::size_t(index)] = OnHook;
    m_events.add(YardEvents::PickedUp, index);
}

// Set down on the compactor's origin, between its plates.
void Scene::setDown(int index)
{
    Car &dropped = car(index);
    dropped.setParent(&m_compactor);
    dropped.localMatrix().setToIdentity();
    m_compactor.crush(&dropped);
    m_transfers[std::size_t(index)] = InCompactor;
    m_inCompactor = index;
    m_events.add(YardEvents::SetDown, index);
    m_events.add(YardEvents::CrushStarted, index);
    if (std::all_of(m_transfers.begin(), m_transfers.end(), [](TransferState t) { return t == InCompactor; }))
        m_events.add(YardEvents::YardCleared);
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
    const int hooked = carOnHook();
    if (hooked >= 0)
        aim.from.setY(car(hooked).worldMatrix().map(QVector3D(0, 0, 0)).y());
    const QVector3D ground(aim.from.x(), 0, aim.from.z());
    if (aim.from.y() < 0) {
        aim.to = ground;
        aim.look = HookGuide::BelowGround;
    } else {
        const float depth = HookGuide::depthBelow(*this, aim.from, {&m_guide, m_crane.hook()});
        aim.to = std::isinf(depth) ? ground : aim.from - QVector3D(0, depth, 0);
        const YardReport now = report();
        const int waiting = nearestWaitingCar();
        const QVector3D target = now.target == YardReport::Roof && waiting >= 0 ? car(waiting).position()
                                                                                : m_compactor.position();
        if (now.target != YardReport::NoTarget && horizontalDistance(hook, target) < now.actsUnder)
            aim.look = HookGuide::OnTarget;
    }
    m_guide.aim(aim);
}

// The car the player has to do with: the one on the hook, else the nearest
// one waiting, else the one in the compactor.
YardReport Scene::report() const
{
    YardReport report;
    report.camera = m_activeCameraIndex;
    report.cars = carCount();
    report.crushed = int(std::count(m_transfers.begin(), m_transfers.end(), InCompactor));
    report.compactorBusy = m_waitingOverBusy;
    const int hooked = carOnHook();
    const int waiting = nearestWaitingCar();
    if (hooked >= 0) {
        report.car = YardReport::CarOnHook;
        report.target = YardReport::Compactor;
        report.hookDistance = double((m_crane.hookPosition() - m_compactor.position()).length());
        report.actsUnder = dropDistance;
    } else if (waiting >= 0) {
        report.car = YardReport::CarOnGround;
        report.target = YardReport::Roof;
        report.hookDistance = double((m_crane.hookPosition() - car(waiting).position()).length());
        report.actsUnder = pickUpDistance;
    } else {
        // The compactor goes back to rest once its cycle is over.
        report.car = m_compactor.phase() == Compactor::Idle ? YardReport::CarCrushed : YardReport::CarInCompactor;
        report.target = YardReport::NoTarget;
    }
    report.paused = m_paused;
    return report;
}
