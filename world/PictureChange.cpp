/*
 * Flattens the scene into a list of floats and compares it with the list kept from the last
 * drawing. World matrices are read as they stand, so the frame's updates must come first. drawn()
 * has to follow each drawing, or differs() goes on comparing with an older picture.
 */
#include "world/PictureChange.h"

#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Mesh.h"
#include "world/Scene.h"

#include <QColor>

namespace {

void append(std::vector<float> &values, const QMatrix4x4 &matrix)
{
    const float *data = matrix.constData();
    values.insert(values.end(), data, data + 16);
}

void append(std::vector<float> &values, const QColor &color)
{
    values.push_back(float(color.redF()));
    values.push_back(float(color.greenF()));
    values.push_back(float(color.blueF()));
    values.push_back(float(color.alphaF()));
}

} // namespace

bool PictureChange::differs(const Scene &scene)
{
    if (!m_hasDrawn)
        return true;
    read(scene, m_now);
    // Exact, with no tolerance: one float more, fewer or different counts as a change.
    return m_now != m_drawn;
}

void PictureChange::drawn(const Scene &scene)
{
    // Read afresh rather than taken from m_now, which differs() leaves unfilled when it returns
    // early.
    read(scene, m_drawn);
    m_hasDrawn = true;
}

void PictureChange::forget()
{
    m_hasDrawn = false;
}

void PictureChange::read(const Scene &scene, std::vector<float> &values)
{
    values.clear();
    values.push_back(float(scene.activeCameraIndex()));
    readNode(scene, values);
}

// Pre-order, like every pass: a node that changes parent changes where the
// readings of the others stand, so that counts as a change too.
void PictureChange::readNode(const AbstractObject &node, std::vector<float> &values)
{
    append(values, node.worldMatrix());
    if (const auto *mesh = dynamic_cast<const Mesh *>(&node)) {
        append(values, mesh->color());
    } else if (const auto *light = dynamic_cast<const Light *>(&node)) {
        append(values, light->color());
        values.push_back(light->intensity());
        values.push_back(light->aperture());
    } else if (const auto *camera = dynamic_cast<const Camera *>(&node)) {
        append(values, camera->projectionMatrix());
    }
    // Keeps trees of different shape apart: a root with two children gives the counts 2, 0, 0, a
    // chain of three nodes 1, 1, 0.
    values.push_back(float(node.children().size()));
    for (const AbstractObject *child : node.children())
        readNode(*child, values);
}
