#version 440
// Blurs a small (downscaled) copy of what lies behind a glass card with a
// 4 x 4 binomial kernel of bilinear taps, and keeps it inside the card's
// rounded rectangle.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 texel;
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
    const float offsets[4] = float[4](-1.5, -0.5, 0.5, 1.5);
    const float weights[4] = float[4](1.0, 3.0, 3.0, 1.0);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            vec2 at = qt_TexCoord0 + vec2(offsets[i], offsets[j]) * texel;
            sum += texture(source, at) * (weights[i] * weights[j]);
        }
    }
    vec2 p = (qt_TexCoord0 - 0.5) * itemSize;
    float r = min(radius, 0.5 * min(itemSize.x, itemSize.y));
    float coverage = clamp(0.5 - roundedBoxDistance(p, 0.5 * itemSize, r), 0.0, 1.0);
    fragColor = (sum / 64.0) * coverage * qt_Opacity;
}
