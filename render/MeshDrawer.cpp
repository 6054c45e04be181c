#include "render/MeshDrawer.h"

#include "render/MeshProgram.h"
#include "scene/DrawList.h"
#include "scene/Mesh.h"
#include "shapes/Plane.h"

void MeshDrawer::draw(const DrawList &list, MeshProgram &with)
{
    const bool castersOnly = with.drawsCastersOnly();
    const MeshProgram::ShadowFootprint *footprint = with.shadowFootprint();
    for (const Mesh *mesh : list) {
        if (castersOnly && !mesh->castsShadow())
            continue;
        BufferSet &buffers = m_buffers.of(mesh->geometry());
        if (footprint && &mesh->geometry() == &Plane::geometry()) {
            m_groundCut.draw(*mesh, with, *footprint, buffers);
            continue;
        }
        buffers.draw(with.bindObject(mesh->worldMatrix(), mesh->color()), 0, buffers.indexCount());
        with.release();
    }
}

void MeshDrawer::releaseGL()
{
    m_groundCut.releaseGL();
    m_buffers.releaseGL();
}
