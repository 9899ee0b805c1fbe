/*
 * Turns a look's material into a shading, ranks shadings for drawing, and writes the fragment
 * shader for each. The shading's enum number is the link between the C++ and the GLSL: it goes
 * into the text as SURFACE, and the shader's #if lines compare it with plain numbers. Renumbering
 * SurfaceShading therefore means changing those lines too. Effects that are switched off are
 * removed when the shader is compiled, not tested per pixel.
 */
#include "platform/desktop/Materials.h"

#include <string>

namespace platform::desktop {

// BlobShadow is not reachable from here, as no material maps to it. A value outside the enum falls
// through the switch and shades plain.
SurfaceShading shadingOf(LookMaterial material) {
    switch (material) {
    case LookMaterial::Plain:
        return SurfaceShading::Plain;
    case LookMaterial::Ground:
        return SurfaceShading::Ground;
    case LookMaterial::Wall:
        return SurfaceShading::Wall;
    case LookMaterial::Water:
        return SurfaceShading::Water;
    case LookMaterial::Void:
        return SurfaceShading::Void;
    }
    return SurfaceShading::Plain;
}

// The ranks are not the enum's numbers: Wall is 2 in the enum but ranks 1, ahead of Ground, which
// is 1 and ranks 2. The blob shadow ranks after all the surfaces.
int drawOrderOf(SurfaceShading shading) {
    switch (shading) {
    case SurfaceShading::Plain:
        return 0;
    case SurfaceShading::Wall:
        return 1;
    case SurfaceShading::Ground:
        return 2;
    case SurfaceShading::Water:
        return 3;
    case SurfaceShading::Void:
        return 4;
    case SurfaceShading::BlobShadow:
        return 5;
    }
    return 0;
}

// The text has no version line and no default float precision, so the caller must put ahead of it
// whatever its GLSL dialect requires; ES has no default for floats in fragment shaders.
std::string sceneFragmentShader(SurfaceShading shading, const RenderEffects& effects) {
    const bool patterned = shading == SurfaceShading::Ground || shading == SurfaceShading::Wall ||
                           shading == SurfaceShading::Water;
    // With materials off a Wall is written as SURFACE 0, so its masonry is not compiled in. Void
    // and BlobShadow are not patterned and keep their own number either way.
    const SurfaceShading drawn = patterned && !effects.materials ? SurfaceShading::Plain : shading;
    // Glowing pieces return before any light or fog. Stone and masonry patterns are at full
    // strength up to 12 m from the eye and gone at 45 m, through `detail`. Wall courses are 0.3 m
    // high and blocks 0.6 m long, with every second course shifted half a block: at height 0.45
    // the course is 1, so the pattern moves by 0.3. Water mixes its ripples into the already lit
    // colour, so its block must follow the lighting, and fog is mixed in last, over everything.
    return "#define SURFACE " + std::to_string(static_cast<int>(drawn)) + "\n#define FOG " +
           (effects.fog ? "1" : "0") + "\n" + R"(
in vec3 vNormal;
in highp vec3 vWorld;
in highp vec3 vLocal;
in vec4 vColour; // the piece's colour: an instance's, or merged into its vertices
uniform vec3 uToLight;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
uniform float uTwoSided;
uniform highp vec3 uEye;
uniform highp float uTime;
uniform vec3 uFogColour;
uniform vec2 uFogRange;
uniform vec3 uDeepColour;
uniform float uGlow;
out vec4 oColour;

float cellNoise(highp vec2 cell) {
    return fract(sin(dot(cell, vec2(127.1, 311.7))) * 43758.5453);
}

// 1 inside a tile, falling to 0 on the joints between tiles; `size` in metres.
float joints(highp vec2 p, vec2 size, float width) {
    highp vec2 f = fract(p / size);
    vec2 edge = min(f, 1.0 - f) * size;
    return smoothstep(0.0, width, min(edge.x, edge.y));
}

void main() {
    if (uGlow > 0.5) {
        oColour = vColour; // sparks and flashes give light, they take none
        return;
    }
    vec3 n = normalize(vNormal);
    highp float distanceToEye = length(vWorld - uEye);
#if FOG
    float fog = smoothstep(uFogRange.x, uFogRange.y, distanceToEye);
#else
    float fog = 0.0;
#endif
#if SURFACE == 5
    // Blob shadow: a soft disc on the unit plane, lighter with the fog.
    float r = length(vLocal.xz) * 2.0;
    float a = vColour.a * (1.0 - smoothstep(0.35, 1.0, r)) * (1.0 - fog);
    oColour = vec4(0.0, 0.0, 0.0, a);
#elif SURFACE == 4
    // A void is the mist below the horizon gone dark, unlit and unfogged: no floor, no sky.
    oColour = vec4(uDeepColour * 0.35, vColour.a);
#else
    vec3 albedo = vColour.rgb;
    float detail = 1.0 - smoothstep(12.0, 45.0, distanceToEye);
    bool top = n.y > 0.5;
#if SURFACE == 1
    {
        if (top) {
            highp vec2 p = vWorld.xz;
            vec2 stone = vec2(1.2, 1.2);
            float tone = 0.9 + 0.16 * cellNoise(floor(p / stone));
            albedo *= mix(1.0, tone * mix(0.8, 1.0, joints(p, stone, 0.05)), detail);
        } else {
            // The cut side of the ground: earth in layers, darker further down.
            float layer = 0.88 + 0.08 * step(0.5, fract(vWorld.y * 1.6));
            albedo *= layer * 0.8;
        }
    }
#elif SURFACE == 2
    {
        if (!top) {
            highp float along = abs(n.x) > abs(n.z) ? vWorld.z : vWorld.x;
            highp float course = floor(vWorld.y / 0.3);
            highp vec2 p = vec2(along + 0.3 * mod(course, 2.0), vWorld.y);
            vec2 block = vec2(0.6, 0.3);
            float tone = 0.9 + 0.14 * cellNoise(floor(p / block));
            albedo *= mix(1.0, tone * mix(0.7, 1.0, joints(p, block, 0.025)), detail);
        } else {
            albedo *= 1.08; // cap stones
        }
    }
#endif
    float d = dot(n, uToLight);
    d = uTwoSided > 0.5 ? abs(d) : max(d, 0.0);
    vec3 ambient = uAmbient * (0.85 + 0.15 * n.y);
    vec3 lit = albedo * (ambient + uLightColour * d);
#if SURFACE == 3
    {
        // Water: ripples that move, a glint toward the light and the sky at grazing angles.
        highp vec2 p = vWorld.xz;
        float wave = sin(p.x * 1.7 + uTime * 1.3) * sin(p.y * 2.3 - uTime * 0.9) +
                     0.5 * sin((p.x + p.y) * 3.1 + uTime * 2.1);
        vec3 rippled = normalize(vec3(0.12 * wave, 1.0, 0.09 * wave));
        vec3 toEye = normalize(uEye - vWorld);
        float glint = pow(max(dot(reflect(-uToLight, rippled), toEye), 0.0), 28.0);
        float grazing = pow(1.0 - max(dot(rippled, toEye), 0.0), 3.0);
        lit = mix(lit * (0.92 + 0.08 * wave), uFogColour, 0.45 * grazing) + uLightColour * glint * 0.5;
    }
#endif
    oColour = vec4(mix(lit, uFogColour, fog), vColour.a);
#endif
}
)";
}

} // namespace platform::desktop
