#version 120

// A colour that is the same for the whole draw needs no interpolation where
// the driver offers flat varyings.
#ifdef GL_EXT_gpu_shader4
#extension GL_EXT_gpu_shader4 : enable
#define CONSTANT flat
#else
#define CONSTANT
#endif

// Places the vertex and hands the fragment shader what it needs, in world
// space: the position and the normal, and for the program's own fragment
// shader what is linear across a triangle for each light, so that it is
// worked out once per vertex and interpolated exactly rather than once per
// pixel:
//   - the vector to a point or spot light (the light's position minus the
//     fragment's, linear in the fragment's position);
//   - how far along a spot light's axis the fragment lies, -dot(D, direction),
//     and the cosine of the cone's half angle, the same for the whole draw;
//   - the normal's component against a directional light, -dot(n, direction)
//     (linear in the interpolated normal; the fragment shader divides by the
//     normal's length);
//   - the light's colour times the surface colour and its intensity over pi,
//     the same for the whole draw.
// What is the same for the whole draw goes in flat varyings where the driver
// has them, which need no interpolation at all.
// A software renderer pays for every uniform it reads in a fragment, lane by
// lane, and far less for a varying.
//
// The program compiles this shader once for each sequence of light kinds it
// meets, with LIGHT_VARYINGS declaring the varyings of each light and
// LIGHT_OUTPUTS filling them, for example
//     spotOutputs(0, world, vToLight0, vAlong0, vEdge0, vColor0); ...
// A fragment shader that does not read them leaves them out.
//
// With SHADOW defined, as the index of a directional light, that light's
// term is shadowed: the vertex shader hands over where the vertex lies in
// each of the shadow map's four cascades (texture coordinates and depth),
// linear across a triangle as the cascades' projections are orthographic,
// and its depth in the camera's view, by which the fragment shader picks
// the cascade. The point looked up is moved out along the normal, the more
// the more the surface turns from the light and the larger the cascade's
// texels, so that a face at a grazing angle to the light does not meet its
// own neighbouring texels in the map; facing the light, it stays put.

struct Light
{
    int type;
    vec3 position;
    vec4 color;
    float intensity;
    float aperture;
    vec3 direction;
};

const float INV_PI = 1.0 / 3.14159265358979323846264;

attribute vec3 vertex;
attribute vec3 normal;

// A surface may be drawn in parts by different variants of the program (with
// and without the shadow): where the parts meet, their shared corners must
// land on the very same place, or a seam of pixels would open or be drawn
// twice.
invariant gl_Position;

uniform mat4 modelMatrix;
uniform mat3 normalMatrix;
uniform mat4 viewProjectionMatrix;
uniform int nbLights;
uniform Light lights[8];
uniform vec4 surfaceColor;

varying vec3 vVertex;
varying vec3 vNormal;
LIGHT_VARYINGS

#ifdef SHADOW
uniform mat4 shadowMatrix[4];
uniform vec4 shadowNormalOffset;
uniform vec4 shadowEnds;
// The texture coordinates in the first two cascades, then in the other two;
// the depths in all four.
varying vec4 vShadowFirst;
varying vec4 vShadowSecond;
varying vec4 vShadowDepth;
varying float vViewDepth;
CONSTANT varying vec4 vShadowEnds;
#endif

// A light's term counts only while the light is among the first nbLights
// and of its kind.
float counts(int i, int type)
{
    return i < nbLights && lights[i].type == type ? 1.0 : 0.0;
}

void directionalOutputs(int i, out float facing, out vec4 color)
{
    facing = -dot(vNormal, lights[i].direction);
    color = lights[i].color * surfaceColor * counts(i, 0);
}

void pointOutputs(int i, vec3 world, out vec3 toLight, out vec4 color)
{
    toLight = lights[i].position - world;
    color = lights[i].color * surfaceColor * (lights[i].intensity * INV_PI * counts(i, 1));
}

void spotOutputs(int i, vec3 world, out vec3 toLight, out float along, out float edge, out vec4 color)
{
    toLight = lights[i].position - world;
    along = -dot(toLight, lights[i].direction);
    edge = cos(lights[i].aperture * 0.5);
    color = lights[i].color * surfaceColor * (lights[i].intensity * INV_PI * counts(i, 2));
}

void main()
{
    vec3 world = (modelMatrix * vec4(vertex, 1.0)).xyz;
    vVertex = world;
    vNormal = normalize(normalMatrix * normal);
    gl_Position = viewProjectionMatrix * vec4(world, 1.0);
#ifdef SHADOW
    float cosine = -dot(vNormal, normalize(lights[SHADOW].direction));
    float sine = sqrt(max(1.0 - cosine * cosine, 0.0));
    vec3 outward = vNormal * sine;
    vec3 s0 = (shadowMatrix[0] * vec4(world + outward * shadowNormalOffset.x, 1.0)).xyz;
    vec3 s1 = (shadowMatrix[1] * vec4(world + outward * shadowNormalOffset.y, 1.0)).xyz;
    vec3 s2 = (shadowMatrix[2] * vec4(world + outward * shadowNormalOffset.z, 1.0)).xyz;
    vec3 s3 = (shadowMatrix[3] * vec4(world + outward * shadowNormalOffset.w, 1.0)).xyz;
    vShadowFirst = vec4(s0.xy, s1.xy);
    vShadowSecond = vec4(s2.xy, s3.xy);
    vShadowDepth = vec4(s0.z, s1.z, s2.z, s3.z);
    // The camera's projection is a perspective one: w is the depth ahead.
    vViewDepth = gl_Position.w;
    vShadowEnds = shadowEnds;
#endif
    LIGHT_OUTPUTS
}
