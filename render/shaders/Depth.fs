#version 120

// A shadow map keeps only the depth; there is no colour to write.

void main()
{
}
