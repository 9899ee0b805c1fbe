/*
 * Batches overlay panels and glyph quads into one instance stream and draws them with a single
 * shader pair. A frame runs begin, then panel and text in back-to-front order, then flush with the
 * GL context current. Consecutive quads share a run as long as they can use one texture, and flush
 * issues one instanced draw per run, so painter's order survives the batching.
 */
#include "platform/desktop/OverlayQuads.h"

// Must come before the GL header, which declares the function prototypes only when this is
// defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include "platform/desktop/GlBinds.h"

namespace platform::desktop {

namespace {

// The v coordinate is flipped because corner y runs upward while the region is given top first:
// corner y = 1 samples aUv.y, the top.
const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aRect;   // x, y, width, height in window pixels, origin bottom left
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec4 aUv;     // the texture's region: left, top, right, bottom
layout(location = 4) in vec2 aShape;  // corner radius, textured (1) or a panel (0)
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vUv;
flat out vec4 vRect;
flat out vec4 vColour;
flat out vec2 vShape;
void main() {
    vec2 p = aRect.xy + aCorner * aRect.zw;
    vLocal = aCorner * aRect.zw;
    vUv = mix(aUv.xy, aUv.zw, vec2(aCorner.x, 1.0 - aCorner.y));
    vRect = aRect;
    vColour = aColour;
    vShape = aShape;
    gl_Position = vec4(p / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Text takes its alpha from the texture's red channel. A panel uses the signed distance to a
// rounded box, faded over one pixel: dist -0.5 gives full alpha, 0 half, 0.5 none. The radius is
// capped at half the shorter side, so a 40 x 20 panel asking for 30 gets 10 and becomes a pill.
const char* kOverlayFragment = R"(
in vec2 vLocal;
in vec2 vUv;
flat in vec4 vRect;
flat in vec4 vColour;
flat in vec2 vShape;
uniform sampler2D uTexture;
out vec4 oColour;
void main() {
    if (vShape.y > 0.5) {
        oColour = vec4(vColour.rgb, vColour.a * texture(uTexture, vUv).r);
        return;
    }
    vec2 half_ = vRect.zw * 0.5;
    float r = min(vShape.x, min(half_.x, half_.y));
    vec2 q = abs(vLocal - half_) - (half_ - vec2(r));
    float dist = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
    oColour = vec4(vColour.rgb, vColour.a * clamp(0.5 - dist, 0.0, 1.0));
}
)";

} // namespace

OverlayQuads::OverlayQuads(Link link) {
    program_ = link(kOverlayVertex, kOverlayFragment);
    uScreen_ = glGetUniformLocation(program_, "uScreen");
    uTexture_ = glGetUniformLocation(program_, "uTexture");
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &corners_);
    glBindBuffer(GL_ARRAY_BUFFER, corners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glGenBuffers(1, &instances_);
    // Divisor 1 advances these attributes once per quad, not per corner. Their pointers are left
    // to flush, since they differ for each run.
    for (GLuint location = 1; location <= 4; ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribDivisor(location, 1);
    }
    glBindVertexArray(0);
}

OverlayQuads::~OverlayQuads() {
    glDeleteBuffers(1, &instances_);
    glDeleteBuffers(1, &corners_);
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteProgram(program_);
}

// The program has to be current before the uniforms are set, as glUniform writes to the current
// one. Anything queued but not flushed is dropped.
void OverlayQuads::begin(Vec2 screen, GlBinds& binds) {
    binds.useProgram(program_);
    glUniform2f(uScreen_, screen.x, screen.y);
    glUniform1i(uTexture_, 0);
    floats_.clear();
    runs_.clear();
}

// The order and count of these 14 floats must match the stride and the offsets 0, 4, 8 and 12 in
// flush.
void OverlayQuads::add(Vec2 min, Vec2 size, glm::vec4 colour, glm::vec4 uv, float radius, bool textured) {
    floats_.insert(floats_.end(), {min.x, min.y, size.x, size.y, colour.x, colour.y, colour.z, colour.w, uv.x,
                                   uv.y, uv.z, uv.w, radius, textured ? 1.0f : 0.0f});
}

// A panel never samples the texture, so it joins whatever run is open; only an empty queue needs a
// new one, with texture 0.
void OverlayQuads::panel(Vec2 min, Vec2 size, glm::vec4 colour, float radius) {
    if (runs_.empty()) {
        runs_.push_back(Run{0, queued(), 0});
    }
    add(min, size, colour, glm::vec4(0.0f), radius, false);
    ++runs_.back().count;
}

void OverlayQuads::text(Vec2 min, Vec2 size, glm::vec4 colour, unsigned texture, glm::vec4 uv) {
    if (runs_.empty() || (runs_.back().texture != 0 && runs_.back().texture != texture)) {
        runs_.push_back(Run{texture, queued(), 0});
    }
    // A run opened by panels adopts the first text's texture. Panel, text A, panel, text B thus
    // makes two runs, of three quads and one.
    runs_.back().texture = texture;
    add(min, size, colour, uv, 0.0f, true);
    ++runs_.back().count;
}

// Returns the number of draw calls, 0 when nothing is queued. The queue is emptied afterwards, so
// a second flush draws nothing.
int OverlayQuads::flush(GlBinds& binds) {
    if (runs_.empty()) {
        return 0;
    }
    binds.useProgram(program_);
    binds.bindVertexArray(vertexArray_);
    binds.bindArrayBuffer(instances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats_.size() * sizeof(float)), floats_.data(),
                 GL_STREAM_DRAW);
    const GLsizei stride = kFloatsPerQuad * sizeof(float);
    int calls = 0;
    for (const Run& run : runs_) {
        if (run.texture != 0) {
            binds.bindTexture(run.texture);
        }
        // No base instance in ES 3.0: the run's place in the stream is in the pointers.
        const std::size_t base = run.first * kFloatsPerQuad;
        // Turns a float offset within a quad into a byte offset in the bound buffer. At 14 floats
        // a quad, a run starting at quad 3 has base 42, and its colour starts at byte (42 + 4) * 4
        // = 184.
        auto at = [base](std::size_t floats) {
            return reinterpret_cast<const void*>((base + floats) * sizeof(float));
        };
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, at(0));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(4));
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(8));
        glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, at(12));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(run.count));
        ++calls;
    }
    floats_.clear();
    runs_.clear();
    return calls;
}

} // namespace platform::desktop
