#pragma once
// How each kind of surface (platform/LookMaterial.h) is shaded, in the scene's
// fragment shader: flagstones for ground, masonry courses for walls, moving
// ripples for water, the backdrop's depth for a void. Patterns are laid out in
// world metres, so they line up across pieces, and fade with distance rather
// than shimmer. All inside what OpenGL ES 3.0 offers.
#include "platform/LookMaterial.h"

namespace platform::desktop {

// What the shader's uMaterial says; the blob shadow is a surface of its own.
enum class SurfaceShading : int { Plain = 0, Ground = 1, Wall = 2, Water = 3, Void = 4, BlobShadow = 5 };

SurfaceShading shadingOf(LookMaterial material);

// The scene's fragment shader. Inputs: vNormal, vWorld (world position) and
// vLocal (position in the mesh's unit shape).
const char* sceneFragmentShader();

} // namespace platform::desktop
