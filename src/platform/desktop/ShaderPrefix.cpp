#include "platform/desktop/ShaderPrefix.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstring>

namespace platform::desktop {

bool currentContextIsEs() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version != nullptr && std::strncmp(version, "OpenGL ES", 9) == 0;
}

std::string shaderPrefix() {
    if (!currentContextIsEs()) {
        return "#version 330 core\n";
    }
    // ES has no default float precision in fragment shaders and none for shadow samplers;
    // high precision everywhere keeps depth compares and lighting as on the desktop.
    return "#version 300 es\n"
           "precision highp float;\n"
           "precision highp int;\n"
           "precision highp sampler2D;\n"
           "precision highp sampler2DShadow;\n"
           "precision highp samplerCube;\n"
           "precision highp sampler3D;\n"
           "precision highp sampler2DArray;\n";
}

} // namespace platform::desktop
