#pragma once

#include <vector>

class AbstractObject;
class Scene;

// Tells whether the yard would draw a different picture from the one drawn
// last, so that a still yard costs no drawing at all.
//
// What a picture depends on is read off the tree after a frame's passes:
// every node's world matrix (which places the meshes, the lights and the
// cameras), the meshes' colours, the lights' colours and cones, and the
// camera in use with its projection. Nothing is guessed from the keys: a key
// held against a limit moves nothing, and the compactor moves with no key
// held. The readings go into buffers kept from frame to frame, so a steady
// frame allocates nothing.
class PictureChange
{
public:
    // True when the yard now differs from the picture last drawn, or when
    // nothing has been drawn yet.
    bool differs(const Scene &scene);
    // The yard has just been drawn as it stands.
    void drawn(const Scene &scene);
    // The next comparison reports a change whatever the yard holds, as for a
    // new yard.
    void forget();

private:
    static void read(const Scene &scene, std::vector<float> &values);
    static void readNode(const AbstractObject &node, std::vector<float> &values);

    std::vector<float> m_now;
    std::vector<float> m_drawn;
    bool m_hasDrawn = false;
};
