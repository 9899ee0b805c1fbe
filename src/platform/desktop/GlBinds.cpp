/*
 * Shadows the current OpenGL bindings so that a repeated bind costs only a comparison. Each call
 * records the new name, issues the GL call and counts it, which holds only while the shadow
 * matches the context.
 */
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

void GlBinds::bindTexture(unsigned texture, int unit) {
    unsigned& bound = textures_[unit == 0 ? 0 : 1];
    if (texture != bound) {
        bound = texture;
        if (unit != 0) {
            // Unit 1 is active just for this bind; binds to unit 0 rely on unit 0 being active
            // already.
            glActiveTexture(GL_TEXTURE1);
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        if (unit != 0) {
            glActiveTexture(GL_TEXTURE0);
        }
        ++changes_.textures;
    }
}

void GlBinds::forget() {
    // Zero would not do here, since binding 0 is a real request that would then be skipped.
    program_ = vertexArray_ = arrayBuffer_ = textures_[0] = textures_[1] = kUnknown;
}

} // namespace platform::desktop
