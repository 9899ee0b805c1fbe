/*
 * Lets a scene be drawn into a private framebuffer of its own size and then stretched over another
 * framebuffer with one textured triangle. In each frame begin comes first: it picks the size, has
 * the storage remade if that changed, and leaves the private target bound, so whatever is drawn
 * next lands there. After that, end samples the colour texture into the destination. The GL
 * objects are made on first need and kept until destruction, so the context must be current in all
 * of these calls.
 */
#include "platform/desktop/ScaledScene.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/desktop/ShaderPrefix.h"

namespace platform::desktop {

namespace {

// One triangle over the whole screen, from the vertex index alone.
const char* const kVertex = R"(
out vec2 uv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Alpha is written as one, so whatever alpha the scene left in its target does not reach the
// destination.
const char* const kFragment = R"(
uniform sampler2D picture;
in vec2 uv;
out vec4 colour;
void main() {
    colour = vec4(texture(picture, uv).rgb, 1.0);
}
)";

// The caller owns the shader returned; on failure it is deleted before the throw.
GLuint compiled(GLenum kind, const char* body) {
    const std::string source = shaderPrefix() + body;
    const char* text = source.c_str();
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("the scaled scene's shader does not compile: ") + log);
    }
    return shader;
}

} // namespace

// The glDelete calls ignore the name zero, so a scene that never began or ended can be destroyed
// too.
ScaledScene::~ScaledScene() {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &colour_);
    glDeleteRenderbuffers(1, &depth_);
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vao_);
}

Vec2 ScaledScene::begin(Vec2 screen, float scale) {
    // Rounded to the nearest pixel, not cut off: 1281 at a scale of 0.5 is 640.5 and gives 641.
    const int width = std::max(1, static_cast<int>(std::lround(screen.x * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(screen.y * scale)));
    if (width != width_ || height != height_) {
        resize(width, height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width, height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

void ScaledScene::resize(int width, int height) {
    if (framebuffer_ == 0) {
        glGenFramebuffers(1, &framebuffer_);
        glGenTextures(1, &colour_);
        glGenRenderbuffers(1, &depth_);
    }
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has a single level, and the default minifying filter would want mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        throw std::runtime_error("cannot make the scaled scene's framebuffer of " + std::to_string(width) +
                                 "x" + std::to_string(height));
    }
    // Recorded only once the framebuffer is complete, so after a throw the next begin tries again.
    width_ = width;
    height_ = height;
}

void ScaledScene::end(unsigned framebuffer, Vec2 screen) {
    if (program_ == 0) {
        const GLuint vertex = compiled(GL_VERTEX_SHADER, kVertex);
        const GLuint fragment = compiled(GL_FRAGMENT_SHADER, kFragment);
        program_ = glCreateProgram();
        glAttachShader(program_, vertex);
        glAttachShader(program_, fragment);
        glLinkProgram(program_);
        // The shaders stay alive while attached and go with the program.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        glGenVertexArrays(1, &vao_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
    // These stay off after the return; what draws next must set what it needs.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glUniform1i(glGetUniformLocation(program_, "picture"), 0);
    // A core context draws only with a vertex array bound, even one without attributes.
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

} // namespace platform::desktop
