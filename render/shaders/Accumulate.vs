#version 120

// A corner of the unit square, (0, 0) at the bottom left; the quad covers
// the whole viewport, texel for pixel.
attribute vec2 corner;

varying vec2 texCoord;

void main()
{
    texCoord = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
