#version 120

// Diffuse (Lambert) lighting from up to eight lights. Kinds: 0 directional,
// 1 point, 2 spot (a point light limited to a cone of full angle aperture,
// in radians, around its direction).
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

void main()
{
    vec4 diffuse = vec4(0.0);
    vec3 N = normalize(vNormal);
    for (int i = 0; i < 8; ++i) {
        if (i >= nbLights)
            break;
        vec3 D = lights[i].position - vVertex;
        vec3 L = normalize(D);
        if (lights[i].type == 0) {
            float nDotD = -dot(N, lights[i].direction);
            if (nDotD > 0.0)
                diffuse += lights[i].color * nDotD;
        } else if (lights[i].type == 1
                   || -dot(L, lights[i].direction) >= cos(lights[i].aperture * 0.5)) {
            float distance = length(D);
            float attenuation = 1.0 / (distance * distance);
            float nDotL = dot(N, L);
            if (nDotL > 0.0)
                diffuse += lights[i].color * (attenuation * nDotL * INV_PI * lights[i].intensity);
        }
    }
    gl_FragColor = clamp(diffuse * surfaceColor, 0.0, 1.0);
}
