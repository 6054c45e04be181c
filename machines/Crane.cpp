#include "machines/Crane.h"

#include "scene/FrameClock.h"
#include "scene/Input.h"

#include <QColor>
#include <QtMath>

#include <cmath>

namespace {

const QColor yellow(196, 196, 0, 255);
const QColor black(0, 0, 0, 255);
const QColor hookColor(24, 24, 24, 255);

const QColor headlightColor(255, 255, 255, 255);
constexpr float headlightIntensity = 50.0f;
constexpr float headlightAperture = 45.0f;

// The arm's rods are 4 long, so each joint sits 4 along its parent's y.
constexpr float rodLength = 4.0f;
// The boom, the jib and the cable turn about their x axes, the turntable
// about its y axis.
const QVector3D pitchAxis(1.0f, 0.0f, 0.0f);
const QVector3D slewAxis(0.0f, 1.0f, 0.0f);
// Along z in each frame's own coordinates: the front axle under the cab, two
// rear axles behind the hinge.
constexpr float frontAxle = 0.0f;
constexpr float middleAxle = -1.5f;
constexpr float backAxle = -3.0f;
constexpr float wheelRadius = 0.5f;

// Every joint, the turntable and the steering turn at this rate while their
// control is asked for in full.
constexpr float degreesPerSecond = 50.0f;
constexpr float steeringLimit = 30.0f;
// Units driven per degree of the frame's step: 2.5 units per second.
constexpr float driveFactor = 0.05f;

// Places a joint at its offset from its parent's origin, turned about its
// own axis.
void placeJoint(AbstractObject &joint, const QVector3D &offset, float degrees, const QVector3D &axis)
{
    QMatrix4x4 &local = joint.localMatrix();
    local.setToIdentity();
    local.translate(offset);
    local.rotate(degrees, axis);
}

// Keeps an angle that only ever accumulates within one turn, where single
// precision is finest.
float withinOneTurn(float degrees)
{
    return std::remainder(degrees, 360.0f);
}

} // namespace

Crane::Crane(AbstractObject *parent)
    : AbstractObject(parent)
    , m_frontFrame(this)
    , m_rearFrame(&m_frontFrame)
    , m_turntable(&m_rearFrame)
    , m_cab(&m_frontFrame)
    , m_boom(&m_turntable)
    , m_jib(&m_boom)
    , m_cable(&m_jib)
    , m_hookNode(&m_cable)
    , m_frontFrameBox(&m_frontFrame)
    , m_rearFrameBox(&m_rearFrame)
    , m_turntableBox(&m_turntable)
    , m_cabBox(&m_cab)
    , m_boomRod(&m_boom)
    , m_jibRod(&m_jib)
    , m_cableRod(&m_cable)
    , m_hookDisc(&m_hookNode)
    , m_headlight(&m_cab, headlightColor, headlightIntensity, headlightAperture)
    , m_wheels({
                   {&m_frontFrame, frontAxle},
                   {&m_frontFrame, frontAxle},
                   {&m_rearFrame, middleAxle},
                   {&m_rearFrame, middleAxle},
                   {&m_rearFrame, backAxle},
                   {&m_rearFrame, backAxle},
               },
               wheelRadius)
    , m_slew(0.0f)
    , m_boomAngle(30.0f)
    , m_jibAngle(60.0f)
    , m_steering(0.0f)
    , m_articulation(0.0f)
    , m_heading(0.0f)
    , m_location(0.0f, 0.0f, 0.0f)
{
    m_frontFrameBox.localMatrix().scale(1.0f, 0.5f, 1.0f);
    m_rearFrameBox.localMatrix().scale(1.0f, 0.5f, 2.0f);
    m_turntableBox.localMatrix().scale(0.75f, 0.25f, 0.75f);
    m_cabBox.localMatrix().scale(0.75f);
    m_boomRod.localMatrix().scale(0.2f, 2.0f, 0.2f);
    m_jibRod.localMatrix().scale(0.2f, 2.0f, 0.2f);
    m_cableRod.localMatrix().scale(0.05f, 2.0f, 0.05f);
    m_hookDisc.localMatrix().scale(0.5f, 0.1f, 0.5f);

    // Every shape rests on its node's origin and extends along the node's y
    // axis; the rear frame's box reaches back from the hinge instead.
    m_frontFrameBox.localMatrix().translate(0.0f, 1.0f, 0.0f);
    m_rearFrameBox.localMatrix().translate(0.0f, 1.0f, -1.0f);
    m_turntableBox.localMatrix().translate(0.0f, 1.0f, 0.0f);
    m_cabBox.localMatrix().translate(0.0f, 1.0f, 0.0f);
    m_boomRod.localMatrix().translate(0.0f, 1.0f, 0.0f);
    m_jibRod.localMatrix().translate(0.0f, 1.0f, 0.0f);
    m_cableRod.localMatrix().translate(0.0f, 1.0f, 0.0f);
    m_hookDisc.localMatrix().translate(0.0f, 1.0f, 0.0f);

    m_frontFrame.localMatrix().translate(0.0f, 0.5f, 0.0f);
    m_rearFrame.localMatrix().translate(0.0f, 0.0f, -1.0f);
    m_cab.localMatrix().translate(0.0f, 1.0f, 0.0f);
    m_hookNode.localMatrix().translate(0.0f, rodLength, 0.0f);
    m_headlight.localMatrix().translate(0.0f, 2.0f, 1.0f);
    // The light shines along its z axis: forward and 45 degrees down.
    m_headlight.localMatrix().rotate(45.0f, pitchAxis);

    placeArm();

    for (std::size_t i = 0; i < m_wheels.size(); ++i)
        m_wheels.wheel(i).setColor(black);
    for (Mesh *mesh : {static_cast<Mesh *>(&m_frontFrameBox), static_cast<Mesh *>(&m_rearFrameBox),
                       static_cast<Mesh *>(&m_turntableBox), static_cast<Mesh *>(&m_cabBox),
                       static_cast<Mesh *>(&m_boomRod), static_cast<Mesh *>(&m_jibRod)})
        mesh->setColor(yellow);
    m_cableRod.setColor(black);
    m_hookDisc.setColor(hookColor);
}

// Members go in reverse order after the wheels; nothing follows a link, so a
// car hanging from the hook at that moment is not touched.
Crane::~Crane() = default;

void Crane::animate(const Input &input, const FrameClock &clock)
{
    const float dt = clock.frameTime();
    // How far every control asked for in full turns its joint in this frame.
    const float stepDegrees = dt * degreesPerSecond;

    // A control not asked for leaves its angle exactly as it was; one asked
    // for in full moves it by the whole step, as a held key always has.
    const ControlValues &controls = input.controls;
    const float boomUp = controls.value(Control::BoomUp);
    const float boomDown = controls.value(Control::BoomDown);
    const float jibUp = controls.value(Control::JibUp);
    const float jibDown = controls.value(Control::JibDown);
    const float slewLeft = controls.value(Control::SlewLeft);
    const float slewRight = controls.value(Control::SlewRight);
    const float steerLeft = controls.value(Control::SteerLeft);
    const float steerRight = controls.value(Control::SteerRight);
    const float driving = controls.value(Control::Drive);
    if (boomUp > 0.0f)
        m_boomAngle -= stepDegrees * boomUp;
    if (boomDown > 0.0f)
        m_boomAngle += stepDegrees * boomDown;
    if (jibUp > 0.0f)
        m_jibAngle -= stepDegrees * jibUp;
    if (jibDown > 0.0f)
        m_jibAngle += stepDegrees * jibDown;
    if (slewLeft > 0.0f)
        m_slew += stepDegrees * slewLeft;
    if (slewRight > 0.0f)
        m_slew -= stepDegrees * slewRight;
    m_boomAngle = withinOneTurn(m_boomAngle);
    m_jibAngle = withinOneTurn(m_jibAngle);
    m_slew = withinOneTurn(m_slew);
    // The limit is tested before the step, so one step may overshoot it.
    float steered = 0.0f;
    if (steerLeft > 0.0f && m_steering < steeringLimit) {
        m_steering += stepDegrees * steerLeft;
        steered += steerLeft;
    }
    if (steerRight > 0.0f && m_steering > -steeringLimit) {
        m_steering -= stepDegrees * steerRight;
        steered -= steerRight;
    }
    if (driving > 0.0f)
        drive(dt, stepDegrees * driving);
    // The rates under way, for whoever listens to the crane rather than
    // watching where it stands.
    m_motion.driving = driveFactor * degreesPerSecond * driving;
    m_motion.steering = degreesPerSecond * steered;
    m_motion.slewing = degreesPerSecond * (slewLeft - slewRight);
    m_motion.boom = degreesPerSecond * (boomDown - boomUp);
    m_motion.jib = degreesPerSecond * (jibDown - jibUp);

    placeArm();

    // Nothing else writes these two matrices: they follow the state alone.
    QMatrix4x4 &placement = localMatrix();
    placement.setToIdentity();
    placement.translate(m_location);
    placement.rotate(m_heading, slewAxis);
    QMatrix4x4 &hinge = m_rearFrame.localMatrix();
    hinge.setToIdentity();
    hinge.translate(0.0f, 0.0f, -1.0f);
    hinge.rotate(-m_articulation, slewAxis);

    AbstractObject::animate(input, clock);
}

QVector3D Crane::hookPosition() const
{
    return m_hookDisc.worldMatrix().map(QVector3D(0.0f, 1.0f, 0.0f));
}

// The joints are rebuilt from their angles every frame rather than turned a
// little further each frame, so that no rounding piles up in their matrices
// however long the crane is worked.
void Crane::placeArm()
{
    placeJoint(m_turntable, {0.0f, 1.0f, -2.0f}, m_slew, slewAxis);
    placeJoint(m_boom, {0.0f, 0.5f, 0.0f}, m_boomAngle, pitchAxis);
    placeJoint(m_jib, {0.0f, rodLength, 0.0f}, m_jibAngle, pitchAxis);
    // The cable turns back by whatever the boom and the jib turn, so that the
    // three angles add up to 180 degrees and it keeps hanging straight down.
    placeJoint(m_cable, {0.0f, rodLength, 0.0f}, 180.0f - m_boomAngle - m_jibAngle, pitchAxis);
    // The two front mounts' x axes point opposite ways (down for mount 0, up
    // for mount 1), so opposite turns about them turn both wheels the same
    // way about the vertical.
    m_wheels.turn(0, -m_steering);
    m_wheels.turn(1, m_steering);
}

// The step is the frame's, scaled by how far Drive is asked for; the rear
// frame settles back by the frame's time whatever the speed.
void Crane::drive(float dt, float stepDegrees)
{
    constexpr float articulationGain = 1.5f;
    constexpr double articulationDecayPerSecond = 0.25;

    // The crane turns by what the wheels give up, so heading + steering stays
    // put while driving and the wheels straighten as the crane turns. They
    // never turn past straight: a frame long enough to straighten them fully
    // (0.4 s and more) turns the crane by all they had, where the rate
    // alone would overshoot and swing the wheels the other way, further
    // with every long frame.
    const float straightening = stepDegrees * driveFactor;
    const float headingChange = straightening < 1.0f ? (stepDegrees * m_steering) * driveFactor : m_steering;
    m_heading = withinOneTurn(m_heading + headingChange);
    // The rear frame swings against the turn and settles back while driving.
    m_articulation = m_articulation + articulationGain * headingChange;
    m_articulation = float(double(m_articulation) * std::pow(articulationDecayPerSecond, double(dt)));
    m_steering -= headingChange;

    const double angle = qDegreesToRadians(double(m_heading));
    const QVector3D direction(float(std::sin(angle)), 0.0f, float(std::cos(angle)));
    m_location += direction * (driveFactor * stepDegrees);
}
