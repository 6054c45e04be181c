#version 120

uniform sampler2D image;

varying vec2 texCoord;

void main()
{
    // Premultiplied: blended with (1, 1 - alpha).
    gl_FragColor = texture2D(image, texCoord);
}
