#version 440
// Recolours a texture: its alpha stays, its colour moves towards `color`
// by the colour's own alpha (colours arrive premultiplied).
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 color;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    vec4 p = texture(source, qt_TexCoord0);
    vec3 own = p.rgb / max(p.a, 1.0 / 256.0);
    vec3 tint = color.rgb / max(color.a, 1.0 / 256.0);
    fragColor = vec4(mix(own, tint, color.a) * p.a, p.a) * qt_Opacity;
}
