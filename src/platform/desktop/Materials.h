#pragma once
// How each kind of surface (platform/LookMaterial.h) is shaded, in the scene's
// fragment shader: flagstones for ground, masonry courses for walls, moving
// ripples for water, the backdrop's depth for a void. Patterns are laid out in
// world metres, so they line up across pieces, and fade with distance rather
// than shimmer. All inside what OpenGL ES 3.0 offers.
#include <string>

#include "platform/LookMaterial.h"
#include "platform/desktop/RenderEffects.h"

namespace platform::desktop {

// Each shading is a program of its own (so a pixel pays only for its own
// surface's pattern); the blob shadow is a surface of its own too.
enum class SurfaceShading : int { Plain = 0, Ground = 1, Wall = 2, Water = 3, Void = 4, BlobShadow = 5 };
constexpr int kShadingCount = 6;

SurfaceShading shadingOf(LookMaterial material);

// The scene's fragment shader for one shading. Inputs: vNormal, vColour, vWorld
// (world position) and vLocal (position in the mesh's unit shape). Without fog or
// materials in `effects` the shader leaves them out (the patterned surfaces shade plain).
std::string sceneFragmentShader(SurfaceShading shading, const RenderEffects& effects = {});

} // namespace platform::desktop
