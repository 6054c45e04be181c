#version 120

// A corner of the unit square, (0, 0) at the bottom left.
attribute vec2 corner;

// Where the quad goes: its bottom-left corner and its size, in normalized
// device coordinates.
uniform vec4 rectangle;
// 1 for a texture that holds an image's top row first, as an image
// uploaded from memory does; 0 for one drawn by GL, bottom row first.
uniform float topDown;

varying vec2 texCoord;

void main()
{
    texCoord = vec2(corner.x, mix(corner.y, 1.0 - corner.y, topDown));
    gl_Position = vec4(rectangle.xy + corner * rectangle.zw, 0.0, 1.0);
}
