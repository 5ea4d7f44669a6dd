#version 440
// Keeps a texture's pixels inside a rounded rectangle the size of the item,
// with a one-pixel antialiased edge.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 itemSize;
    float radius;
};
layout(binding = 1) uniform sampler2D source;

float roundedBoxDistance(vec2 p, vec2 half_, float r)
{
    vec2 q = abs(p) - half_ + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main()
{
    vec2 p = (qt_TexCoord0 - 0.5) * itemSize;
    float r = min(radius, 0.5 * min(itemSize.x, itemSize.y));
    float coverage = clamp(0.5 - roundedBoxDistance(p, 0.5 * itemSize, r), 0.0, 1.0);
    fragColor = texture(source, qt_TexCoord0) * coverage * qt_Opacity;
}
