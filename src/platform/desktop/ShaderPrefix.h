#pragma once
// The lines every shader body gets in front: the version and default precisions of the
// current context's shading language. Bodies are written in the common subset of GLSL
// 3.30 core and GLSL ES 3.00 and carry no version line of their own.
#include <string>

namespace platform::desktop {

// For the current context: "#version 300 es" and precisions on OpenGL ES (and WebGL 2),
// "#version 330 core" otherwise.
std::string shaderPrefix();
bool currentContextIsEs();

} // namespace platform::desktop
