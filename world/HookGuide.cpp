#include "world/HookGuide.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float lineRadius = 0.025f;
// The marker lies this far above the surface it marks, far enough that the
// depth buffer keeps it in front at any distance the cameras reach.
constexpr float markerLift = 0.05f;
constexpr float markerThickness = 0.02f;
constexpr float markerRadius = 0.25f;
constexpr float onTargetMarkerRadius = 0.4f;
// A line never gets shorter than this, so that its matrix stays invertible.
constexpr float shortestLine = 0.001f;

const QColor lineColor(235, 235, 235);
const QColor plainColor(235, 235, 235);
const QColor onTargetColor(40, 255, 40);
const QColor belowGroundColor(255, 40, 40);

} // namespace

HookGuide::HookGuide(AbstractObject *parent)
    : AbstractObject(parent)
    , m_line(this)
    , m_marker(this)
{
    m_line.setColor(lineColor);
    m_marker.setColor(plainColor);
    // A guide drawn over the yard, not a thing in it.
    m_line.setCastsShadow(false);
    m_marker.setCastsShadow(false);
}

HookGuide::~HookGuide() = default;

void HookGuide::aim(const Aim &aim)
{
    m_aim = aim;
    const QVector3D &bottom = aim.from.y() < aim.to.y() ? aim.from : aim.to;
    const float length = std::max(std::abs(aim.from.y() - aim.to.y()), shortestLine);
    QMatrix4x4 &line = m_line.localMatrix();
    line.setToIdentity();
    line.translate(bottom);
    line.scale(lineRadius, length / 2.0f, lineRadius);
    line.translate(0.0f, 1.0f, 0.0f);

    const float radius = aim.look == OnTarget ? onTargetMarkerRadius : markerRadius;
    QMatrix4x4 &marker = m_marker.localMatrix();
    marker.setToIdentity();
    marker.translate(aim.to + QVector3D(0.0f, markerLift, 0.0f));
    marker.scale(radius, markerThickness / 2.0f, radius);
    marker.translate(0.0f, 1.0f, 0.0f);
    switch (aim.look) {
    case Plain:
        m_marker.setColor(plainColor);
        break;
    case OnTarget:
        m_marker.setColor(onTargetColor);
        break;
    case BelowGround:
        m_marker.setColor(belowGroundColor);
        break;
    }
}

namespace {

void nearestBelow(const AbstractObject &node, const QVector3D &point,
                  std::initializer_list<const AbstractObject *> skip, float &nearest)
{
    if (std::find(skip.begin(), skip.end(), &node) != skip.end())
        return;
    if (const auto *mesh = dynamic_cast<const Mesh *>(&node)) {
        bool invertible = false;
        const QMatrix4x4 toLocal = mesh->worldMatrix().inverted(&invertible);
        if (invertible) {
            // The direction is mapped without the translation; the distance
            // along it is the same in both frames, as the ray is not
            // normalised in the mesh's.
            const QVector3D origin = toLocal.map(point);
            const QVector3D down = toLocal.mapVector(QVector3D(0.0f, -1.0f, 0.0f));
            nearest = std::min(nearest, mesh->hitDistance(origin, down));
        }
    }
    for (const AbstractObject *child : node.children())
        nearestBelow(*child, point, skip, nearest);
}

} // namespace

float HookGuide::depthBelow(const AbstractObject &root, const QVector3D &point,
                            std::initializer_list<const AbstractObject *> skip)
{
    float nearest = std::numeric_limits<float>::infinity();
    nearestBelow(root, point, skip, nearest);
    return nearest;
}
