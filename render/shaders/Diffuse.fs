#version 120

// Diffuse (Lambert) lighting from up to eight lights of three kinds:
// directional (0), point (1) and spot (2), a point light limited to a cone
// of full angle aperture (radians) around its direction.
//
// The program compiles this shader once for each sequence of light kinds it
// meets, with LIGHTS defined as one term per light, for example
//     diffuse += spotLight(0, N); diffuse += pointLight(1, N); ...
// A software renderer runs every branch of every fragment and looks up an
// array element indexed by a loop counter lane by lane, so a loop over the
// lights with a branch per kind would cost it several times these terms.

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

uniform int nbLights;
uniform Light lights[8];
uniform vec4 surfaceColor;

varying vec3 vVertex;
varying vec3 vNormal;

// Each term lights only while its light is among the first nbLights and of
// its kind.
float counts(int i, int type)
{
    return i < nbLights && lights[i].type == type ? 1.0 : 0.0;
}

vec4 directionalLight(int i, vec3 N)
{
    float nDotD = -dot(N, lights[i].direction);
    return nDotD > 0.0 ? lights[i].color * (nDotD * counts(i, 0)) : vec4(0.0);
}

// Intensity over pi times the cosine of incidence over the squared distance.
vec4 radiance(int i, vec3 N, vec3 D, float inverseDistance)
{
    float nDotL = dot(N, D) * inverseDistance;
    float attenuation = inverseDistance * inverseDistance;
    return nDotL > 0.0 ? lights[i].color * (attenuation * nDotL * INV_PI * lights[i].intensity) : vec4(0.0);
}

vec4 pointLight(int i, vec3 N)
{
    vec3 D = lights[i].position - vVertex;
    return radiance(i, N, D, inversesqrt(dot(D, D))) * counts(i, 1);
}

vec4 spotLight(int i, vec3 N)
{
    vec3 D = lights[i].position - vVertex;
    float inverseDistance = inversesqrt(dot(D, D));
    bool inCone = -dot(D, lights[i].direction) * inverseDistance >= cos(lights[i].aperture * 0.5);
    return inCone ? radiance(i, N, D, inverseDistance) * counts(i, 2) : vec4(0.0);
}

void main()
{
    vec4 diffuse = vec4(0.0);
    vec3 N = normalize(vNormal);
    LIGHTS
    gl_FragColor = clamp(diffuse * surfaceColor, 0.0, 1.0);
}
