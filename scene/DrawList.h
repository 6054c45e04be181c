#pragma once

#include <vector>

class Mesh;

// What the draw pass gathers for the renderer: every mesh of the tree, in
// pre-order, as the pass met it. The list keeps its room from picture to
// picture, so a steady frame allocates nothing; it only points at the
// meshes, which must outlive the picture drawn from it.
class DrawList
{
public:
    void clear() { m_meshes.clear(); }
    void add(const Mesh &mesh) { m_meshes.push_back(&mesh); }
    void reserve(std::size_t count) { m_meshes.reserve(count); }

    std::size_t size() const { return m_meshes.size(); }
    bool isEmpty() const { return m_meshes.empty(); }
    const Mesh &at(std::size_t index) const { return *m_meshes[index]; }
    auto begin() const { return m_meshes.begin(); }
    auto end() const { return m_meshes.end(); }

private:
    std::vector<const Mesh *> m_meshes;
};
