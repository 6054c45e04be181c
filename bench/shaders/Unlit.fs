#version 120

// The surface colour with no lighting at all: drawn instead of the program's
// fragment shader (MAVLE_BENCH_FRAGMENT_SHADER), the frame costs what it
// would cost if lighting were free.

uniform vec4 surfaceColor;

void main()
{
    gl_FragColor = surfaceColor;
}
