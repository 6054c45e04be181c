#version 120

// One jittered picture of the still yard; blending takes it into the running
// average with its share.
uniform sampler2D picture;

varying vec2 texCoord;

void main()
{
    gl_FragColor = texture2D(picture, texCoord);
}
