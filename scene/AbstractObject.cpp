/*
 * Links nodes into a tree and walks it depth first, each pass calling itself on the children. Only
 * the matrix pass computes anything here; the others just forward, leaving the work to overrides.
 */
#include "scene/AbstractObject.h"

AbstractObject::AbstractObject(AbstractObject *parent)
    : m_parent(parent)
{
    if (m_parent)
        m_parent->addChild(this);
}

AbstractObject::~AbstractObject() = default;

// The walks go by index and read the length afresh after every child, so a
// pass sees a change that a visited child makes to the list.
void AbstractObject::animate(const Input &input, const FrameClock &clock)
{
    for (int i = 0; i < m_children.size(); ++i)
        m_children.at(i)->animate(input, clock);
}

void AbstractObject::updateWorldMatrix()
{
    // Uses the parent's world matrix as last computed, so a walk started below the root relies on
    // the ancestors being current.
    if (m_parent)
        m_world = m_parent->m_world * m_local;
    else
        m_world = m_local;
    for (int i = 0; i < m_children.size(); ++i)
        m_children.at(i)->updateWorldMatrix();
}

void AbstractObject::interact()
{
    for (int i = 0; i < m_children.size(); ++i)
        m_children.at(i)->interact();
}

void AbstractObject::collectLights(QVector<Light *> &lights)
{
    for (int i = 0; i < m_children.size(); ++i)
        m_children.at(i)->collectLights(lights);
}

void AbstractObject::draw(DrawList &list)
{
    for (int i = 0; i < m_children.size(); ++i)
        m_children.at(i)->draw(list);
}

void AbstractObject::setParent(AbstractObject *parent)
{
    // Must come before m_parent is overwritten, while it still names the list to leave.
    if (m_parent)
        m_parent->removeChild(this);
    m_parent = parent;
    if (m_parent)
        m_parent->addChild(this);
}

void AbstractObject::addChild(AbstractObject *child)
{
    m_children.append(child);
}

void AbstractObject::removeChild(AbstractObject *child)
{
    // A child not in the list gives -1 and changes nothing; of duplicates only the first goes.
    const qsizetype index = m_children.indexOf(child);
    if (index >= 0)
        m_children.remove(index);
}
