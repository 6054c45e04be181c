#version 120

attribute vec3 vertex;
attribute vec3 normal;

uniform mat4 modelMatrix;
uniform mat3 normalMatrix;
uniform mat4 viewProjectionMatrix;

varying vec3 vVertex;
varying vec3 vNormal;

void main()
{
    vVertex = (modelMatrix * vec4(vertex, 1.0)).xyz;
    vNormal = normalize(normalMatrix * normal);
    gl_Position = viewProjectionMatrix * vec4(vVertex, 1.0);
}
