// The version and precision lines put in front of every shader body: bodies in the
// common subset of GLSL 3.30 core and GLSL ES 3.00 compile and link on whichever
// context the window gets (ES 3.0 where the driver offers it, else 3.3 core).
#include <gtest/gtest.h>

#include "DesktopTestSupport.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/desktop/GlWindow.h"
#include "platform/desktop/ShaderPrefix.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace platform::desktop;

std::unique_ptr<GlWindow> hiddenWindow(std::string& error) {
#if defined(__SANITIZE_ADDRESS__)
    // The driver keeps a little of each context it makes for the process's life; the
    // quick unwinder cannot walk its frames to the suppressions, so it is not counted.
    __lsan::ScopedDisabler driverAllocations;
#endif
    return desktop_test::openHiddenWindow(32, 32, error);
}

GLuint compileBody(GLenum kind, const std::string& body, std::string& log) {
    const std::string source = shaderPrefix() + body;
    const char* text = source.c_str();
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    char buffer[2048] = {};
    glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
    log += buffer;
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

struct BodyPair {
    const char* what;
    const char* vertex;
    const char* fragment;
};

// Each pair leans on one thing the prefix must give ES: a default float precision in
// the fragment stage, a uniform read in both stages at one precision, a precision
// for shadow samplers, integer arithmetic.
const BodyPair kPairs[] = {
    {"a uniform read in both stages",
     "layout(location = 0) in vec2 aCorner;\nuniform vec4 uRect;\nout vec2 vLocal;\n"
     "void main() { vLocal = aCorner * uRect.zw; gl_Position = vec4(uRect.xy + vLocal, 0.0, 1.0); }\n",
     "in vec2 vLocal;\nuniform vec4 uRect;\nout vec4 oColour;\n"
     "void main() { oColour = vec4(vLocal / uRect.zw, 0.0, 1.0); }\n"},
    {"a shadow map compare",
     "layout(location = 0) in vec3 aPosition;\nuniform mat4 uLightViewProjection;\nout vec4 vLight;\n"
     "void main() { vLight = uLightViewProjection * vec4(aPosition, 1.0); gl_Position = vLight; }\n",
     "in vec4 vLight;\nuniform sampler2DShadow uShadow;\nout vec4 oColour;\n"
     "void main() { vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5; float lit = texture(uShadow, p);\n"
     "  oColour = vec4(vec3(lit), 1.0); }\n"},
    {"integer uniforms and loops",
     "layout(location = 0) in vec3 aPosition;\nuniform int uCount;\nflat out int vCount;\n"
     "void main() { vCount = uCount; gl_Position = vec4(aPosition, 1.0); }\n",
     "flat in int vCount;\nuniform sampler2D uTexture;\nout vec4 oColour;\n"
     "void main() { vec4 sum = vec4(0.0); for (int i = 0; i < vCount; ++i) {\n"
     "  sum += texture(uTexture, vec2(float(i) * 0.1)); } oColour = sum; }\n"},
};

TEST(ShaderPrefix, TheContextIsEsWhereTheDriverOffersItAndThePrefixFollowsIt) {
    std::string error;
    auto window = hiddenWindow(error);
    if (!window) {
        GTEST_SKIP() << "no OpenGL here: " << error;
    }
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const std::string prefix = shaderPrefix();
    const bool es = version.rfind("OpenGL ES", 0) == 0;
    EXPECT_EQ(currentContextIsEs(), es) << version;
    EXPECT_EQ(prefix.rfind(es ? "#version 300 es\n" : "#version 330 core\n", 0), 0u) << prefix;
    const char* chosen = std::getenv("FISTFALL_GL");
    if (chosen != nullptr && std::string(chosen) == "core") {
        EXPECT_FALSE(es) << "FISTFALL_GL=core still gave " << version;
    }
}

TEST(ShaderPrefix, CommonSubsetBodiesCompileAndLinkOnTheWindowsContext) {
    std::string error;
    auto window = hiddenWindow(error);
    if (!window) {
        GTEST_SKIP() << "no OpenGL here: " << error;
    }
    for (const BodyPair& pair : kPairs) {
        std::string log;
        GLuint vs = compileBody(GL_VERTEX_SHADER, pair.vertex, log);
        GLuint fs = compileBody(GL_FRAGMENT_SHADER, pair.fragment, log);
        ASSERT_NE(vs, 0u) << pair.what << ": " << log;
        ASSERT_NE(fs, 0u) << pair.what << ": " << log;
        GLuint program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        char buffer[2048] = {};
        glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
        EXPECT_TRUE(linked) << pair.what << ": " << buffer;
        glDeleteProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
    }
}

} // namespace
