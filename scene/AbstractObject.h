#pragma once

#include <QMatrix4x4>
#include <QVector>

class DrawList;
class FrameClock;
struct Input;
class Light;

// A node of the scene graph and the base of everything in the world.
//
// - world = parent's world x local; a node without a parent (the root) has
//   world = local.
// - Every pass is pre-order: an override does its own work, then calls the
//   base operation, which visits the children in the order they were attached.
// - The links never own. A node's destructor neither unlinks it from its parent
//   nor touches its children, so a tree is only ever torn down as a whole.
class AbstractObject
{
public:
    // Attaches the new node as the parent's last child when a parent is given.
    explicit AbstractObject(AbstractObject *parent);
    virtual ~AbstractObject();

    AbstractObject(const AbstractObject &) = delete;
    AbstractObject &operator=(const AbstractObject &) = delete;
    AbstractObject(AbstractObject &&) = delete;
    AbstractObject &operator=(AbstractObject &&) = delete;

    // The five per-frame passes, in the order the view runs them.
    virtual void animate(const Input &input, const FrameClock &clock);
    virtual void updateWorldMatrix();
    virtual void interact();
    virtual void collectLights(QVector<Light *> &lights);
    // Gathers the tree's meshes for the renderer, which draws them.
    virtual void draw(DrawList &list);

    // Moves the node to the end of the new parent's children (null detaches
    // it). The local matrix is kept, so the node follows its new parent.
    void setParent(AbstractObject *parent);
    AbstractObject *parent() const { return m_parent; }

    // Change only the list: no check for null or duplicates, and the child's
    // parent is left alone.
    void addChild(AbstractObject *child);
    void removeChild(AbstractObject *child);
    const QVector<AbstractObject *> &children() const { return m_children; }

    QMatrix4x4 &localMatrix() { return m_local; }
    const QMatrix4x4 &localMatrix() const { return m_local; }
    // As of the last updateWorldMatrix: column 3 is the node's origin in world
    // space, column 2 the direction of its local z axis.
    const QMatrix4x4 &worldMatrix() const { return m_world; }

private:
    AbstractObject *m_parent;
    QVector<AbstractObject *> m_children;
    QMatrix4x4 m_local;
    QMatrix4x4 m_world;
};
