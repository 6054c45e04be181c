#pragma once

#include "machines/Car.h"
#include "machines/Compactor.h"
#include "machines/Crane.h"
#include "scene/AbstractObject.h"
#include "scene/Camera.h"
#include "scene/OrbitCamera.h"
#include "scene/Light.h"
#include "shapes/Plane.h"
#include "world/HookGuide.h"
#include "world/YardEvents.h"
#include "world/YardReport.h"

#include <memory>
#include <vector>

// The root of the scene graph and the whole scrap yard: it builds and places
// everything, picks the active camera from the three camera controls (keys
// 1, 2 and 3), and moves each car from the ground to the crane's hook and on
// into the compactor. The overview and the chase camera follow the player's
// camera motion while they are active; the front camera is the driver's view
// and stays fixed.
//
// A yard holds one car or more (up to CarLayout::maxCars), laid out by a
// fixed rule (CarLayout); the first is the yard's own car, car(). Each car
// goes its own way, one at a time: at most one hangs on the hook, and the
// compactor takes a car only while it is free. After its cycle the
// compactor pushes the crushed block out onto a pile beside it, which takes
// pushSeconds, and is free again; a car brought over a busy compactor stays
// on the hook.
//
// Each frame leaves two things for the shell: report() says how the yard
// stands, events() what happened in that frame (the yard's first frame, a
// pick-up, a set-down, a crush's start and end, a block piled, the yard
// cleared, each with its car) and which motions were under way. The events
// are cleared at the start of every frame's animate and gathered through its
// animate and interact; between frames they are the last frame's.
//
// The hook guide is the yard's last child while it is shown; a yard starts
// without it, exactly as built, and the view shows it unless told not to.
class Scene : public AbstractObject
{
public:
    enum TransferState {
        OnGround = 0,
        OnHook = 1,
        InCompactor = 2
    };

    // A yard of the given number of cars, 1 to CarLayout::maxCars.
    explicit Scene(int cars = 1);
    ~Scene() override;

    void animate(const Input &input, const FrameClock &clock) override;
    void interact() override;
    // Every node's world matrix, then the hook guide's, which points at the
    // others where they now stand.
    void updateWorldMatrix() override;

    Camera *activeCamera();
    void resize(int width, int height);

    // Numbered as the cameras' keys are, from 0.
    YardReport::CameraView activeCameraIndex() const { return m_activeCameraIndex; }
    // Where the yard's own car is, and where each car is; a car in the
    // compactor stays there once crushed, also on the pile.
    TransferState transferState() const { return transferState(0); }
    TransferState transferState(int car) const { return m_transfers[std::size_t(car)]; }
    // Whether the car's block lies on the pile.
    bool isPiled(int car) const { return car < m_piled.size() && m_piled[car]; }
    // The compactor crushes a car or pushes its block out: it takes none.
    bool isCompactorBusy() const;
    // How long the compactor takes to push a crushed block onto the pile.
    static constexpr float pushSeconds = 2.0f;

    // The car is picked up when the hook comes closer than this to the
    // centre of its roof, and dropped when the hook comes closer than this
    // to the compactor's middle.
    static constexpr double pickUpDistance = 0.4;
    static constexpr double dropDistance = 1.0;

    // Whether the player has paused the yard: its frames then stand still.
    // The yard only keeps the word for its report.
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }

    void setGuideShown(bool shown);
    bool isGuideShown() const { return m_guide.parent() == this; }

    // What the player needs to know, as the last frame left the yard.
    YardReport report() const;
    // What happened in the last frame, in order, and what was under way.
    const YardEvents &events() const { return m_events; }

    Plane &ground() { return m_ground; }
    // The yard's own car, the first.
    Car &car() { return m_car; }
    Car &car(int index) { return index == 0 ? m_car : *m_moreCars[std::size_t(index - 1)]; }
    const Car &car(int index) const { return index == 0 ? m_car : *m_moreCars[std::size_t(index - 1)]; }
    int carCount() const { return int(m_moreCars.size()) + 1; }
    Compactor &compactor() { return m_compactor; }
    Crane &crane() { return m_crane; }
    OrbitCamera &overviewCamera() { return m_overviewCamera; }
    Camera &frontCamera() { return m_frontCamera; }
    OrbitCamera &chaseCamera() { return m_chaseCamera; }
    const HookGuide &guide() const { return m_guide; }
    Light &pointLight1() { return m_pointLight1; }
    Light &pointLight2() { return m_pointLight2; }
    Light &directionalLight() { return m_directionalLight; }

private:
    void aimGuide();
    // The car on the hook, or -1.
    int carOnHook() const;
    // Of the cars on the ground, the one whose roof is nearest the hook, or
    // -1 once none waits.
    int nearestWaitingCar() const;
    void pickUp(int car);
    void setDown(int car);
    // The crushed block in the compactor on its way to the pile.
    void push(float seconds);

    // Declaration order is construction order, and so the order of every pass.
    Plane m_ground;
    Car m_car;
    Compactor m_compactor;
    Crane m_crane;
    OrbitCamera m_overviewCamera;
    Camera m_frontCamera;
    OrbitCamera m_chaseCamera;
    YardReport::CameraView m_activeCameraIndex;
    Light m_pointLight1;
    Light m_pointLight2;
    Light m_directionalLight;
    // One a car, the yard's own first.
    std::vector<TransferState> m_transfers;
    QVector<bool> m_piled;
    // The cars after the first, built after every other part of the yard,
    // so that they come last among its children.
    std::vector<std::unique_ptr<Car>> m_moreCars;
    HookGuide m_guide;
    bool m_paused = false;
    YardEvents m_events;
    // Whether a frame has run yet.
    bool m_started = false;
    // The car in the compactor, and the block on its way to the pile: which
    // car and how long it has been pushed; -1 for none.
    int m_inCompactor = -1;
    int m_pushing = -1;
    float m_pushed = 0.0f;
    // What carries each block from the press to its place on the pile,
    // the compactor's children from the first block's push on.
    std::vector<std::unique_ptr<AbstractObject>> m_blockMounts;
    // A car hangs over the compactor while it is busy.
    bool m_waitingOverBusy = false;
};
