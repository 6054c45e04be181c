#pragma once

#include "scene/AbstractObject.h"
#include "scene/Light.h"
#include "shapes/Cube.h"
#include "shapes/Cylinder.h"
#include "machines/Wheels.h"

#include <QVector3D>

// The articulated mobile crane that the keyboard drives: a front frame with
// the cab, hinged to a rear frame with a turntable, on six disc wheels; on
// the turntable a boom and a jib, and from the end of the jib a cable that
// always hangs straight down, with the hook, a flat disc, at its lower end. A
// spot light on the cab shines forward and down.
//
// Controls, read every frame: BoomUp and BoomDown turn the boom back and
// forward, JibUp and JibDown the jib, SlewLeft and SlewRight the turntable,
// SteerLeft and SteerRight the front wheels, Drive drives forward. Each moves
// at its full rate times the control's value: 1 gives 50 degrees a second
// for every joint, the turntable and the steering, and 2.5 units a second
// for driving.
class Crane : public AbstractObject
{
public:
    static constexpr int wheelCount = 6;

    // How fast the crane moved in the last animate, per second, signed as
    // the state below: driving in units (only forward), steering and
    // slewing in degrees positive to the left, the boom and the jib in
    // degrees positive forward (down). Steering counts the player's alone,
    // not the wheels straightening as the crane drives, and nothing while
    // the limit holds the wheels.
    struct Motion
    {
        float driving = 0.0f;
        float steering = 0.0f;
        float slewing = 0.0f;
        float boom = 0.0f;
        float jib = 0.0f;
    };

    explicit Crane(AbstractObject *parent);
    ~Crane() override;

    // Works the arm, slews, steers and drives by the controls' values,
    // scaled by the frame time, then rebuilds the crane's placement and the
    // angle of its rear frame.
    void animate(const Input &input, const FrameClock &clock) override;

    const Motion &motion() const { return m_motion; }

    // The node that a load hangs from; the same for the crane's whole life.
    AbstractObject *hook() { return &m_hookNode; }
    const AbstractObject *hook() const { return &m_hookNode; }
    // The centre of the hook disc's lower face in world space, as of the last
    // updateWorldMatrix pass.
    QVector3D hookPosition() const;

    // Front-wheel angle in degrees; positive turns towards the crane's +x.
    float steering() const { return m_steering; }
    // Angle of the rear frame against the front frame, in degrees.
    float articulation() const { return m_articulation; }
    // Rotation of the whole crane about the vertical, in degrees; 0 faces +z.
    float heading() const { return m_heading; }
    // The crane's origin in its parent's frame.
    QVector3D location() const { return m_location; }
    // The turntable's angle about the vertical, positive to the left; the
    // boom's and the jib's angles from the vertical, positive forward.
    float slew() const { return m_slew; }
    float boomAngle() const { return m_boomAngle; }
    float jibAngle() const { return m_jibAngle; }

    const AbstractObject &frontFrame() const { return m_frontFrame; }
    const AbstractObject &rearFrame() const { return m_rearFrame; }
    const AbstractObject &turntable() const { return m_turntable; }
    const AbstractObject &cab() const { return m_cab; }
    const AbstractObject &boom() const { return m_boom; }
    const AbstractObject &jib() const { return m_jib; }
    const AbstractObject &cable() const { return m_cable; }
    const Cube &frontFrameBox() const { return m_frontFrameBox; }
    const Cube &rearFrameBox() const { return m_rearFrameBox; }
    const Cube &turntableBox() const { return m_turntableBox; }
    const Cube &cabBox() const { return m_cabBox; }
    const Cylinder &boomRod() const { return m_boomRod; }
    const Cylinder &jibRod() const { return m_jibRod; }
    const Cylinder &cableRod() const { return m_cableRod; }
    const Cylinder &hookDisc() const { return m_hookDisc; }
    const Light &headlight() const { return m_headlight; }
    // 0 and 1 steer, on the front frame; 2 to 5 are on the rear frame. Even
    // mounts are on the +x side.
    const AbstractObject &wheelMount(int index) const { return m_wheels.mount(std::size_t(index)); }
    const Cylinder &wheel(int index) const { return m_wheels.wheel(std::size_t(index)); }

private:
    void placeArm();
    void drive(float dt, float stepDegrees);

    AbstractObject m_frontFrame;
    AbstractObject m_rearFrame;
    AbstractObject m_turntable;
    AbstractObject m_cab;
    AbstractObject m_boom;
    AbstractObject m_jib;
    AbstractObject m_cable;
    AbstractObject m_hookNode;
    Cube m_frontFrameBox;
    Cube m_rearFrameBox;
    Cube m_turntableBox;
    Cube m_cabBox;
    Cylinder m_boomRod;
    Cylinder m_jibRod;
    Cylinder m_cableRod;
    Cylinder m_hookDisc;
    Light m_headlight;
    // Built after every other part, so the mounts come last among their
    // frames' children. No node's destructor touches another node, so a load
    // on the hook is left alone too.
    Wheels m_wheels;
    // Turntable, boom and jib angles in degrees; the cable's follows from
    // the boom's and the jib's.
    float m_slew;
    float m_boomAngle;
    float m_jibAngle;
    float m_steering;
    float m_articulation;
    float m_heading;
    QVector3D m_location;
    Motion m_motion;
};
