#version 120

// Smooths the staircase of the picture's edges after it is drawn, one
// sample per pixel (after Timothy Lottes' FXAA): the luma of the four
// diagonal neighbours gives the direction across the edge, and the pixel
// becomes the average of the picture read along the edge, in both
// directions, through the texture's linear filter. Where the longer
// average takes in another edge (its luma leaves the neighbours' range), the
// shorter one is kept. Across a flat or smoothly lit surface the direction
// is 0 and the pixel stays as it was.
uniform sampler2D picture;
// One texel, in texture coordinates.
uniform vec2 texel;

varying vec2 position;

// How far along the edge the averages reach, in texels.
const float reach = 8.0;
// Keeps the direction finite on flat surfaces, and a weak edge short.
const float reduceMin = 1.0 / 128.0;
const float reduceByLuma = 1.0 / 8.0;

const vec3 lumaWeights = vec3(0.299, 0.587, 0.114);

void main()
{
    vec3 northWest = texture2D(picture, position + vec2(-1.0, 1.0) * texel).rgb;
    vec3 northEast = texture2D(picture, position + vec2(1.0, 1.0) * texel).rgb;
    vec3 southWest = texture2D(picture, position + vec2(-1.0, -1.0) * texel).rgb;
    vec3 southEast = texture2D(picture, position + vec2(1.0, -1.0) * texel).rgb;
    vec3 middle = texture2D(picture, position).rgb;

    float lumaNW = dot(northWest, lumaWeights);
    float lumaNE = dot(northEast, lumaWeights);
    float lumaSW = dot(southWest, lumaWeights);
    float lumaSE = dot(southEast, lumaWeights);
    float lumaM = dot(middle, lumaWeights);
    float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
    float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));

    vec2 along = vec2(-((lumaNW + lumaNE) - (lumaSW + lumaSE)), (lumaNW + lumaSW) - (lumaNE + lumaSE));
    float reduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * (0.25 * reduceByLuma), reduceMin);
    float scale = 1.0 / (min(abs(along.x), abs(along.y)) + reduce);
    along = clamp(along * scale, vec2(-reach), vec2(reach)) * texel;

    vec3 near = 0.5 * (texture2D(picture, position + along * (1.0 / 3.0 - 0.5)).rgb
                       + texture2D(picture, position + along * (2.0 / 3.0 - 0.5)).rgb);
    vec3 far = near * 0.5 + 0.25 * (texture2D(picture, position - along * 0.5).rgb
                                    + texture2D(picture, position + along * 0.5).rgb);
    float lumaFar = dot(far, lumaWeights);
    gl_FragColor = vec4((lumaFar < lumaMin || lumaFar > lumaMax) ? near : far, 1.0);
}
