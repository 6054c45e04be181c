#include "app/YardSound.h"

#include "world/Scene.h"

#include <algorithm>
#include <cmath>

namespace {

// The crane's full rates: it drives 2.5 units and turns every joint 50
// degrees a second. A half-pushed stick works a motor half as hard.
constexpr float fullDriving = 2.5f;
constexpr float fullTurn = 50.0f;
// The engine and the motors sit on the turntable, this far above the
// crane's origin.
constexpr float motorHeight = 2.0f;
// The engine works under the load of the slewing motor and the pump as well
// as when the crane drives: this much at their full work.
constexpr float engineLoad = 0.5f;

} // namespace

void YardSound::listen(Scene &scene)
{
    const YardEvents &events = scene.events();
    m_scene.yard = true;
    const QMatrix4x4 &eye = scene.activeCamera()->worldMatrix();
    m_scene.listener = eye.map(QVector3D());
    m_scene.listenerRight = eye.mapVector(QVector3D(1.0f, 0.0f, 0.0f)).normalized();

    Crane &crane = scene.crane();
    m_scene.places[SoundPlace::CraneMotor] = crane.worldMatrix().map(QVector3D(0.0f, motorHeight, 0.0f));
    m_scene.places[SoundPlace::Hook] = crane.hookPosition();
    m_scene.places[SoundPlace::Compactor] = scene.compactor().position();

    const float driving = std::abs(events.driving) / fullDriving;
    const float slewing = std::abs(events.slewing) / fullTurn;
    const float hydraulics = std::max(std::abs(events.boom), std::abs(events.jib)) / fullTurn;
    m_scene.work[Sound::Slewing] = slewing;
    m_scene.work[Sound::Hydraulics] = hydraulics;
    m_scene.work[Sound::Engine] = std::max(driving, engineLoad * std::max(slewing, hydraulics));
    m_scene.work[Sound::Plates] = events.compacting ? 1.0f : 0.0f;
    if (events.contains(YardEvents::PickedUp))
        ++m_scene.starts[Sound::Clank];
    if (events.contains(YardEvents::SetDown))
        ++m_scene.starts[Sound::Thud];
    if (events.contains(YardEvents::CrushStarted))
        ++m_scene.starts[Sound::Crush];
}
