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

// Where a shading's opaque surfaces come in the drawing order (lower first), so that what
// usually stands in front is drawn first and what it hides fails the depth test rather than
// being shaded and then covered: props and walls stand up in front of the yards and ground
// behind them, so they come before the ground; the sea, under the whole level, last.
int drawOrderOf(SurfaceShading shading);

// The scene's fragment shader for one shading. Inputs: vNormal, vColour, vWorld
// (world position) and vLocal (position in the mesh's unit shape). Without fog or
// materials in `effects` the shader leaves them out (the patterned surfaces shade plain).
std::string sceneFragmentShader(SurfaceShading shading, const RenderEffects& effects = {});

} // namespace platform::desktop
