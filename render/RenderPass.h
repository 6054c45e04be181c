#pragma once

#include "render/DiffuseShader.h"
#include "render/RenderTarget.h"

#include <QVector>

class Camera;
class DrawList;
class Light;

// What a picture is: a moving one, drawn at the level that fits the frame's
// budget; one more jittered sample of the still picture, averaged in and
// shown; or the still picture shown as it stands, with nothing drawn anew.
enum class PictureKind {
    Moving,
    StillSample,
    StillAsItStands
};

// The work of one picture, as the renderer's passes see it: the meshes drawn,
// through which camera and lights, where to, and what one pass leaves for the
// next. The meshes are those that the camera may show; the casters every
// mesh of the tree, for a shadow pass, whose light sees what the camera
// does not, and whose shadows fall into view all the same.
struct PictureJob
{
    const DrawList &meshes;
    const DrawList &casters;
    const Camera &camera;
    const QVector<Light *> &lights;
    RenderTarget target;
    // Whether the overlay goes over this picture: not over a saved one.
    bool withOverlay = true;
    PictureKind kind = PictureKind::Moving;

    // Left by the passes for those after them: the shadow that the colour
    // pass darkens its light with, and the framebuffer it draws into.
    DiffuseShader::Shadow shadow;
    unsigned int colourFramebuffer = 0;
};

// A step of the renderer's picture. Each pass sets all the GL state it
// relies on at its start, whatever the one before left.
class RenderPass
{
public:
    virtual ~RenderPass() = default;

    virtual const char *name() const = 0;
    // Runs the pass for the picture; false when it had nothing to do (a
    // shadow map that still holds the casters as they stand, no samples to
    // resolve, nothing over the picture).
    virtual bool run(PictureJob &job) = 0;
};
