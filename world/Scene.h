#pragma once

#include "machines/Car.h"
#include "machines/Compactor.h"
#include "machines/Crane.h"
#include "scene/AbstractObject.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "shapes/Plane.h"

// The root of the scene graph and the whole scrap yard: it builds and places
// everything, picks the active camera from keys 1, 2 and 3, and moves the car
// from the ground to the crane's hook and on into the compactor.
class Scene : public AbstractObject
{
public:
    enum TransferState { OnGround = 0, OnHook = 1, InCompactor = 2 };

    Scene();
    ~Scene() override;

    void animate(const KeyboardState &keyboard, const FrameClock &clock) override;
    void interact() override;

    Camera *activeCamera();
    void resize(int width, int height);

    int activeCameraIndex() const { return m_activeCameraIndex; }
    TransferState transferState() const { return m_transferState; }

    Plane &ground() { return m_ground; }
    Car &car() { return m_car; }
    Compactor &compactor() { return m_compactor; }
    Crane &crane() { return m_crane; }
    Camera &overviewCamera() { return m_overviewCamera; }
    Camera &frontCamera() { return m_frontCamera; }
    Camera &chaseCamera() { return m_chaseCamera; }
    Light &pointLight1() { return m_pointLight1; }
    Light &pointLight2() { return m_pointLight2; }
    Light &directionalLight() { return m_directionalLight; }

private:
    // Declaration order is construction order, and so the order of every pass.
    Plane m_ground;
    Car m_car;
    Compactor m_compactor;
    Crane m_crane;
    Camera m_overviewCamera;
    Camera m_frontCamera;
    Camera m_chaseCamera;
    int m_activeCameraIndex;
    Light m_pointLight1;
    Light m_pointLight2;
    Light m_directionalLight;
    TransferState m_transferState;
};
