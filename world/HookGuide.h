#pragma once

#include "scene/AbstractObject.h"
#include "shapes/Cylinder.h"

#include <QVector3D>

// A thin line straight down from the hook to the first surface below it,
// and a flat marker lying on that surface, so that the player sees from any
// camera where the hook is over the yard. While the car hangs on the hook,
// the line starts under the car and shows where the car would come down.
//
// The marker's look says what is under the hook: plain over anything, green
// and larger when the hook is right above its target (within the distance at
// which it acts), red on the ground where a hook lowered through the ground
// went in.
class HookGuide : public AbstractObject
{
public:
    enum Look {
        Plain,
        OnTarget,
        BelowGround
    };

    struct Aim
    {
        // Where the line starts and ends, in world space; the marker lies
        // on the end.
        QVector3D from;
        QVector3D to;
        Look look = Plain;
    };

    explicit HookGuide(AbstractObject *parent);
    ~HookGuide() override;

    // Places the line and the marker; their world matrices follow in the
    // next updateWorldMatrix. The guide's own world is its parent's, which
    // must be the world's frame.
    void aim(const Aim &aim);
    const Aim &lastAim() const { return m_aim; }

    const Cylinder &line() const { return m_line; }
    const Cylinder &marker() const { return m_marker; }

    // The nearest mesh surface straight below the point, in world space, of
    // the tree under root: the distance down to it, or infinity. The
    // subtrees of the nodes named in skip are not looked at (the guide
    // itself, what hangs on the hook).
    static float depthBelow(const AbstractObject &root, const QVector3D &point,
                            std::initializer_list<const AbstractObject *> skip);

private:
    Cylinder m_line;
    Cylinder m_marker;
    Aim m_aim;
};
