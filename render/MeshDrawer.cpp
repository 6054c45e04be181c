#include "render/MeshDrawer.h"

#include "render/MeshProgram.h"
#include "scene/DrawList.h"
#include "scene/Geometry.h"
#include "scene/Mesh.h"
#include "shapes/Plane.h"

// The program stays bound from one mesh to the next and is released once,
// after the last: binding the one it has again costs GL nothing, where
// releasing it in between has the driver set up its whole state anew for
// every mesh.
void MeshDrawer::draw(const DrawList &list, MeshProgram &with, const DetailLimit &detail)
{
    const bool castersOnly = with.drawsCastersOnly();
    const MeshProgram::ShadowFootprint *footprint = with.shadowFootprint();
    bool bound = false;
    for (const Mesh *mesh : list) {
        if (castersOnly && !mesh->castsShadow())
            continue;
        BufferSet &buffers = m_buffers.of(mesh->geometry());
        if (footprint && &mesh->geometry() == &Plane::geometry()) {
            m_groundCut.draw(*mesh, with, *footprint, buffers);
            bound = false;
            continue;
        }
        const MeshProgram::Attributes attributes = with.bindObject(mesh->worldMatrix(), mesh->color());
        if (buffers.coarseIndexCount() > 0 && detail.allowsCoarse(mesh->worldMatrix(), mesh->geometry().coarseError))
            buffers.drawCoarse(attributes);
        else
            buffers.draw(attributes, 0, buffers.indexCount());
        bound = true;
    }
    if (bound)
        with.release();
}

void MeshDrawer::releaseGL()
{
    m_groundCut.releaseGL();
    m_buffers.releaseGL();
}
