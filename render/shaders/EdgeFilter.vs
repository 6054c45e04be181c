#version 120

// A corner of a triangle that covers the whole view, in normalized device
// coordinates.
attribute vec2 corner;

varying vec2 position;

void main()
{
    position = corner * 0.5 + 0.5;
    gl_Position = vec4(corner, 0.0, 1.0);
}
