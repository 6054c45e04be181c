#version 120

// A colour that is the same for the whole draw needs no interpolation where
// the driver offers flat varyings.
#ifdef GL_EXT_gpu_shader4
#extension GL_EXT_gpu_shader4 : enable
#define CONSTANT flat
#else
#define CONSTANT
#endif

// Diffuse (Lambert) lighting from up to eight lights of three kinds:
// directional (0), point (1) and spot (2), a point light limited to a cone
// of full angle aperture (radians) around its direction. A point or spot
// light gives its intensity over pi times the cosine of incidence over the
// squared distance.
//
// The program compiles this shader once for each sequence of light kinds it
// meets. The vertex shader hands over, per light, what is linear across a
// triangle (see Diffuse.vs); LIGHT_VARYINGS declares those varyings and
// LIGHTS adds one term per light, for example
//     diffuse += vColor0 * spotFactor(N, vToLight0, vAlong0, vEdge0); ...
// A software renderer runs every branch of every fragment and reads every
// uniform lane by lane, so the terms are branch-free, read no uniform at all,
// and each light costs one square root.
//
// With SHADOW defined, the shadowed directional light's term is multiplied
// by lightThrough(), for example
//     diffuse += vColor0 * (max(vFacing0 * inverseLength, 0.0) * lightThrough());

varying vec3 vNormal;
LIGHT_VARYINGS

#ifdef SHADOW
uniform sampler2DShadow shadowMap;
varying vec4 vShadowFirst;
varying vec4 vShadowSecond;
varying vec4 vShadowDepth;
varying float vViewDepth;
CONSTANT varying vec4 vShadowEnds;

// The share of the directional light that reaches the fragment, from the
// first cascade whose slice of the view reaches past the fragment's depth;
// lit beyond the last. The map compares the fragment's depth with the four
// texels around it and blends the four answers, so that a shadow's edge is
// soft over one texel.
float lightThrough()
{
    vec4 past = step(vShadowEnds, vec4(vViewDepth));
    vec3 at = vec3(vShadowFirst.xy, vShadowDepth.x);
    at = mix(at, vec3(vShadowFirst.zw, vShadowDepth.y), past.x);
    at = mix(at, vec3(vShadowSecond.xy, vShadowDepth.z), past.y);
    at = mix(at, vec3(vShadowSecond.zw, vShadowDepth.w), past.z);
    return max(shadow2D(shadowMap, at).r, past.w);
}
#endif

// The cosine of incidence over the squared distance, or 0 from behind.
float pointFactor(vec3 N, vec3 toLight)
{
    float inverseDistance = inversesqrt(dot(toLight, toLight));
    return max(dot(N, toLight) * inverseDistance, 0.0) * (inverseDistance * inverseDistance);
}

// The same inside the cone, 0 outside it.
float spotFactor(vec3 N, vec3 toLight, float along, float edge)
{
    float inverseDistance = inversesqrt(dot(toLight, toLight));
    float inCone = step(edge, along * inverseDistance);
    return max(dot(N, toLight) * inverseDistance, 0.0) * (inverseDistance * inverseDistance) * inCone;
}

void main()
{
    vec4 diffuse = vec4(0.0);
    float inverseLength = inversesqrt(dot(vNormal, vNormal));
    vec3 N = vNormal * inverseLength;
    LIGHTS
    gl_FragColor = clamp(diffuse, 0.0, 1.0);
}
