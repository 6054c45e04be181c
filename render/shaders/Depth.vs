#version 120

// Places the vertex in the light's view for a shadow map; the depth is all
// that is kept.

attribute vec3 vertex;

uniform mat4 modelMatrix;
uniform mat4 lightMatrix;

void main()
{
    gl_Position = lightMatrix * (modelMatrix * vec4(vertex, 1.0));
}
