#version 440
// A halo around a rounded rectangle, drawn from its distance alone (no
// texture): full colour inside, fading to nothing `glowRadius` outside.
// `spread` keeps more of the colour near the edge.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 color;
    vec2 boxSize;
    float boxRadius;
    float glowRadius;
    float spread;
};

float roundedBoxDistance(vec2 p, vec2 half_, float r)
{
    vec2 q = abs(p) - half_ + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main()
{
    vec2 full = boxSize + vec2(2.0 * glowRadius);
    vec2 p = (qt_TexCoord0 - 0.5) * full;
    float r = min(boxRadius, 0.5 * min(boxSize.x, boxSize.y));
    float d = max(roundedBoxDistance(p, 0.5 * boxSize, r), 0.0);
    float t = clamp(d / max(glowRadius, 1.0), 0.0, 1.0);
    float fade = 1.0 - smoothstep(spread, 1.0, t);
    fragColor = color * (fade * fade) * qt_Opacity;
}
