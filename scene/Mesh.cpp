/*
 * Gives a scene node a colour and borrowed geometry, and draws by entering itself in a list.
 */
#include "scene/Mesh.h"

#include "scene/DrawList.h"
#include "scene/Geometry.h"

#include <limits>

namespace {

// Meshes that nobody colours are mid grey.
constexpr int defaultGrey = 127;

} // namespace

Mesh::Mesh(AbstractObject *parent, const Geometry &geometry)
    : AbstractObject(parent)
    , m_geometry(geometry)
    , m_color(defaultGrey, defaultGrey, defaultGrey, 255)
{
}

Mesh::~Mesh() = default;

int Mesh::indexCount() const
{
    return m_geometry.indexCount();
}

float Mesh::hitDistance(const QVector3D &, const QVector3D &) const
{
    return std::numeric_limits<float>::infinity();
}

void Mesh::setColor(const QColor &color)
{
    m_color = color;
}

void Mesh::draw(DrawList &list)
{
    list.add(*this);
    // The base class carries the list on to the children; without this call, whatever hangs from
    // the mesh would be missing from it.
    AbstractObject::draw(list);
}
