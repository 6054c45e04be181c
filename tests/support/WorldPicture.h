#pragma once

#include "scene/Camera.h"
#include "support/GLFixture.h"

#include <QMatrix4x4>
#include <QOpenGLFunctions>
#include <QVector3D>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

// A picture read back from the fixture with the world position of every
// pixel, from the depth buffer through the camera that drew it: what lies
// where.
struct WorldPicture
{
    std::vector<unsigned char> rgba;
    std::vector<QVector3D> world;
    // Something was drawn there: the depth is short of the far plane.
    std::vector<bool> covered;

    int channel(int pixel, int c) const { return rgba[std::size_t(pixel) * 4 + std::size_t(c)]; }
    int green(int pixel) const { return channel(pixel, 1); }
    // The largest difference of any channel at the pixel.
    int difference(const WorldPicture &other, int pixel) const
    {
        int most = 0;
        for (int c = 0; c < 4; ++c)
            most = std::max(most, std::abs(channel(pixel, c) - other.channel(pixel, c)));
        return most;
    }
};

inline WorldPicture readWorldPicture(GLFixture &gl, const Camera &camera)
{
    QOpenGLFunctions &f = gl.functions();
    const int width = gl.size().width();
    const int height = gl.size().height();
    WorldPicture picture;
    picture.rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    std::vector<float> depth(std::size_t(width) * std::size_t(height));
    f.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    f.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    f.glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    const QMatrix4x4 fromClip = (camera.projectionMatrix() * camera.worldMatrix().inverted()).inverted();
    picture.world.resize(depth.size());
    picture.covered.resize(depth.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            const QVector3D ndc((float(x) + 0.5f) / float(width) * 2 - 1, (float(y) + 0.5f) / float(height) * 2 - 1,
                                depth[i] * 2 - 1);
            picture.world[i] = fromClip.map(ndc);
            picture.covered[i] = depth[i] < 1.0f;
        }
    }
    return picture;
}
