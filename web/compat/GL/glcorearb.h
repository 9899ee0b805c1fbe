// The renderer's OpenGL names on WebGL 2 (OpenGL ES 3.0), to which it keeps.
#pragma once
#include <GLES3/gl3.h>

#ifndef GL_MULTISAMPLE
#define GL_MULTISAMPLE 0x809D // multisampling is a context attribute on ES; enabling it is harmless
#endif
