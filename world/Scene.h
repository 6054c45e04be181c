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

// The root of the scene graph and the whole scrap yard: it builds and places
// everything, picks the active camera from the three camera controls (keys
// 1, 2 and 3), and moves the car from the ground to the crane's hook and on
// into the compactor. The overview and the chase camera follow the player's
// camera motion while they are active; the front camera is the driver's view
// and stays fixed.
//
// Each frame leaves two things for the shell: report() says how the yard
// stands, events() what happened in that frame (the yard's first frame, the
// pick-up, the set-down, the crush's start and end) and which motions were
// under way. The events are cleared at the start of every frame's animate
// and gathered through its animate and interact; between frames they are
// the last frame's.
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

    Scene();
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
    TransferState transferState() const { return m_transferState; }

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
    Car &car() { return m_car; }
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
    TransferState m_transferState;
    HookGuide m_guide;
    bool m_paused = false;
    YardEvents m_events;
    // Whether a frame has run yet.
    bool m_started = false;
};
