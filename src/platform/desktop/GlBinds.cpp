#include "platform/desktop/GlBinds.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

namespace platform::desktop {

void GlBinds::useProgram(unsigned program) {
    if (program != program_) {
        program_ = program;
        glUseProgram(program);
        ++changes_.programs;
    }
}

void GlBinds::bindVertexArray(unsigned vertexArray) {
    if (vertexArray != vertexArray_) {
        vertexArray_ = vertexArray;
        glBindVertexArray(vertexArray);
        ++changes_.buffers;
    }
}

void GlBinds::bindArrayBuffer(unsigned buffer) {
    if (buffer != arrayBuffer_) {
        arrayBuffer_ = buffer;
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        ++changes_.buffers;
    }
}

void GlBinds::bindUniformBuffer(unsigned buffer) {
    if (buffer != uniformBuffer_) {
        uniformBuffer_ = buffer;
        glBindBuffer(GL_UNIFORM_BUFFER, buffer);
        ++changes_.buffers;
    }
}

void GlBinds::bindTexture(unsigned texture) {
    if (texture != texture_) {
        texture_ = texture;
        glBindTexture(GL_TEXTURE_2D, texture);
        ++changes_.textures;
    }
}

void GlBinds::forget() {
    program_ = vertexArray_ = arrayBuffer_ = uniformBuffer_ = texture_ = kUnknown;
}

} // namespace platform::desktop
