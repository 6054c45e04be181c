#version 120

// A corner of the unit square, (0, 0) at the bottom left.
attribute vec2 corner;

// Where the quad goes: its bottom-left corner and its size, in normalized
// device coordinates.
uniform vec4 rectangle;

varying vec2 texCoord;

void main()
{
    // An image's first row is its top one, and it is the texture's first.
    texCoord = vec2(corner.x, 1.0 - corner.y);
    gl_Position = vec4(rectangle.xy + corner * rectangle.zw, 0.0, 1.0);
}
