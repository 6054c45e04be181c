#include "app/YardSound.h"

#include "world/Scene.h"

#include <algorithm>
#include <cmath>

namespace {

// The crane's full rates: it drives 2.5 units and turns every joint 50
// degrees a second. A half-pushed stick works a motor half as hard.
constexpr float fullDriving = 2.5f;
constexpr float fullTurn = 50.0f;

} // namespace

void YardSound::listen(Scene &scene)
{
    const YardEvents &events = scene.events();
    m_scene.yard = true;
    const QMatrix4x4 &eye = scene.activeCamera()->worldMatrix();
    m_scene.listener = eye.map(QVector3D());
    m_scene.listenerRight = eye.mapVector(QVector3D(1.0f, 0.0f, 0.0f)).normalized();

    Crane &crane = scene.crane();
    m_scene.crane = crane.worldMatrix().map(QVector3D());
    m_scene.hook = crane.hookPosition();
    m_scene.compactor = scene.compactor().position();

    m_scene.driving = events.driving / fullDriving;
    m_scene.slewing = std::abs(events.slewing) / fullTurn;
    m_scene.hydraulics = std::max(std::abs(events.boom), std::abs(events.jib)) / fullTurn;
    m_scene.compacting = events.compacting;
    if (events.contains(YardEvents::PickedUp))
        ++m_scene.pickUps;
    if (events.contains(YardEvents::SetDown))
        ++m_scene.setDowns;
    if (events.contains(YardEvents::CrushStarted))
        ++m_scene.crushes;
}
