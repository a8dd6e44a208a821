#pragma once

// The GL renderer's shaders (GLSL 330 core), each without its #version line: the renderer puts
// "#version 330 core", then SrgbEncode, before each. Here apart so that RenderBench's baseline,
// hand-written GL, draws with exactly the same shaders.
//
// Vertex attributes: 0 the mesh's position (a box's unit cube corner; a capsule's unit sphere
// point with its hemisphere in w), 1 its normal; per instance 2 the centre, 3 the half size
// (a capsule's radius and half height), 4 the rotation (a quaternion), 5 the colour.

namespace GLShaders
{
inline constexpr const char* SrgbEncode = R"(
vec3 EncodeSrgb(vec3 C)
{
    C = clamp(C, 0.0, 1.0);
    return mix(C * 12.92, 1.055 * pow(C, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), C));
}
)";

inline constexpr const char* BoxVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 iCenter;
layout(location = 3) in vec3 iExtent;
layout(location = 4) in vec4 iRotation;
layout(location = 5) in vec3 iColor;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vColor;
out vec4 vLightClip;
vec3 Rotate(vec4 Q, vec3 V)
{
    vec3 T = 2.0 * cross(Q.xyz, V);
    return V + Q.w * T + cross(Q.xyz, T);
}
void main()
{
    vec3 World = iCenter + Rotate(iRotation, aPosition * iExtent);
    vWorld = World;
    vNormal = Rotate(iRotation, aNormal);
    vColor = iColor;
    vLightClip = uLightViewProjection * vec4(World, 1.0);
    gl_Position = uViewProjection * vec4(World, 1.0);
}
)";

// A capsule vertex is a point of the unit sphere whose w says its hemisphere (+1 top, -1
// bottom); the hemispheres are pushed apart by the cylinder's half length.
inline constexpr const char* CapsuleVertexShader = R"(
layout(location = 0) in vec4 aPosition;
layout(location = 2) in vec3 iCenter;
layout(location = 3) in vec2 iSize;
layout(location = 5) in vec3 iColor;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vColor;
out vec4 vLightClip;
void main()
{
    vec3 Local = aPosition.xyz * iSize.x;
    Local.z += aPosition.w * max(iSize.y - iSize.x, 0.0);
    vec3 World = iCenter + Local;
    vWorld = World;
    vNormal = aPosition.xyz;
    vColor = iColor;
    vLightClip = uLightViewProjection * vec4(World, 1.0);
    gl_Position = uViewProjection * vec4(World, 1.0);
}
)";

inline constexpr const char* LitFragmentShader = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vColor;
in vec4 vLightClip;
uniform sampler2DShadow uShadowMap;
uniform vec3 uToLight;
uniform vec3 uSun;
uniform vec3 uAmbient;
uniform vec3 uSky;
uniform vec3 uEye;
uniform float uFogDensity;
out vec4 oColor;
float Lit(float Facing)
{
    vec3 P = vLightClip.xyz / vLightClip.w * 0.5 + 0.5;
    if (P.x <= 0.0 || P.x >= 1.0 || P.y <= 0.0 || P.y >= 1.0 || P.z >= 1.0)
    {
        return 1.0;
    }
    // Steeper faces to the light need more bias against their own depth.
    float Bias = 0.00015 + 0.0006 * (1.0 - Facing);
    vec2 Texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float Sum = 0.0;
    for (int Y = -1; Y <= 1; ++Y)
    {
        for (int X = -1; X <= 1; ++X)
        {
            Sum += texture(uShadowMap, vec3(P.xy + vec2(X, Y) * Texel, P.z - Bias));
        }
    }
    return Sum / 9.0;
}
void main()
{
    vec3 N = normalize(vNormal);
    float Facing = max(dot(N, uToLight), 0.0);
    float Light = Facing > 0.0 ? Facing * Lit(Facing) : 0.0;
    vec3 C = vColor * (uAmbient + uSun * Light);
    float Kept = exp(-length(vWorld - uEye) * uFogDensity);
    oColor = vec4(EncodeSrgb(mix(uSky, C, Kept)), 1.0);
}
)";

inline constexpr const char* DepthFragmentShader = R"(
void main()
{
}
)";

inline constexpr const char* LineVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aColor;
uniform mat4 uViewProjection;
out vec3 vColor;
void main()
{
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* LineFragmentShader = R"(
in vec3 vColor;
out vec4 oColor;
void main()
{
    oColor = vec4(EncodeSrgb(vColor), 1.0);
}
)";

// Overlay vertices in pixels from the top left.
inline constexpr const char* OverlayVertexShader = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec4 aColor;
uniform vec2 uSize;
out vec4 vColor;
void main()
{
    vColor = aColor;
    gl_Position = vec4(aPosition.x / uSize.x * 2.0 - 1.0, 1.0 - aPosition.y / uSize.y * 2.0, 0.0, 1.0);
}
)";

inline constexpr const char* OverlayFragmentShader = R"(
in vec4 vColor;
out vec4 oColor;
void main()
{
    oColor = vec4(EncodeSrgb(vColor.rgb), vColor.a);
}
)";

} // namespace GLShaders
