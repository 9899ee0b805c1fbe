#include "platform/desktop/Renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/World.h"
#include "platform/desktop/AnimationCues.h"
#include "platform/desktop/Backdrop.h"
#include "platform/desktop/CameraFraming.h"
#include "platform/desktop/FaceCulling.h"
#include "platform/desktop/Materials.h"
#include "platform/desktop/OverlayLayout.h"
#include "platform/desktop/Particles.h"
#include "platform/desktop/ScaledScene.h"
#include "platform/desktop/ShaderPrefix.h"
#include "platform/desktop/Shadows.h"
#include "platform/desktop/SkinnedRenderer.h"
#include "platform/desktop/WorldBars.h"

namespace platform::desktop {

namespace {

// Both shaders stay inside what OpenGL ES 3.0 offers; compile() puts the version in front.
const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out highp vec3 vWorld;
out highp vec3 vLocal;
void main() {
    vNormal = uNormalMatrix * aNormal;
    vLocal = aPosition;
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    gl_Position = uViewProjection * world;
}
)";
// The scene's fragment shader is the surface shading's (Materials.cpp).

const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aCorner;
uniform vec4 uRect;   // x, y, width, height in window pixels, origin bottom left
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vUv;
void main() {
    vec2 p = uRect.xy + aCorner * uRect.zw;
    vLocal = aCorner * uRect.zw;
    vUv = vec2(aCorner.x, 1.0 - aCorner.y);
    gl_Position = vec4(p / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kOverlayFragment = R"(
in vec2 vLocal;
in vec2 vUv;
uniform vec4 uRect;
uniform vec4 uColour;
uniform float uRadius;
uniform float uTextured;
uniform sampler2D uTexture;
out vec4 oColour;
void main() {
    if (uTextured > 0.5) {
        oColour = vec4(uColour.rgb, uColour.a * texture(uTexture, vUv).a);
        return;
    }
    vec2 half_ = uRect.zw * 0.5;
    float r = min(uRadius, min(half_.x, half_.y));
    vec2 q = abs(vLocal - half_) - (half_ - vec2(r));
    float dist = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
    oColour = vec4(uColour.rgb, uColour.a * clamp(0.5 - dist, 0.0, 1.0));
}
)";

GLuint compile(GLenum kind, const char* body) {
    const std::string source = shaderPrefix() + body;
    const char* text = source.c_str();
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("shader does not compile: ") + log);
    }
    return shader;
}

GLuint link(const char* vertex, const char* fragment) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        throw std::runtime_error(std::string("shaders do not link: ") + log);
    }
    return program;
}

struct MeshData {
    std::vector<float> vertices; // position xyz, normal xyz
    std::vector<std::uint32_t> indices;
    void vertex(Vec3 p, Vec3 n) { vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z}); }
    std::uint32_t count() const { return static_cast<std::uint32_t>(vertices.size() / 6); }
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        indices.insert(indices.end(), {a, b, c, a, c, d});
    }
};

// Unit shapes: each fills the box from -0.5 to 0.5 on every axis it has.
MeshData makeBox() {
    MeshData m;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 v = glm::cross(n, u);
        const std::uint32_t base = m.count();
        for (const Vec2 c : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
            m.vertex(0.5f * (n + c.x * u + c.y * v), n);
        }
        m.quad(base, base + 1, base + 2, base + 3);
    }
    return m;
}

MeshData makeSphere(int rings, int segments) {
    MeshData m;
    for (int r = 0; r <= rings; ++r) {
        const float phi = static_cast<float>(r) / static_cast<float>(rings) * glm::pi<float>();
        for (int s = 0; s <= segments; ++s) {
            const float theta = static_cast<float>(s) / static_cast<float>(segments) * glm::two_pi<float>();
            const Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            m.vertex(0.5f * n, n);
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r) {
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            m.quad(r * row + s, r * row + s + 1, (r + 1) * row + s + 1, (r + 1) * row + s);
        }
    }
    return m;
}

MeshData makeCylinder(int segments) {
    MeshData m;
    for (int s = 0; s <= segments; ++s) {
        const float theta = static_cast<float>(s) / static_cast<float>(segments) * glm::two_pi<float>();
        const Vec3 n{std::cos(theta), 0.0f, std::sin(theta)};
        m.vertex(0.5f * n + Vec3(0, -0.5f, 0), n);
        m.vertex(0.5f * n + Vec3(0, 0.5f, 0), n);
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
        m.quad(2 * s, 2 * s + 1, 2 * s + 3, 2 * s + 2); // counter-clockwise seen from outside
    }
    for (const float y : {-0.5f, 0.5f}) {
        const Vec3 n{0.0f, y * 2.0f, 0.0f};
        const std::uint32_t centre = m.count();
        m.vertex(Vec3(0, y, 0), n);
        for (int s = 0; s <= segments; ++s) {
            const float theta = static_cast<float>(s) / static_cast<float>(segments) * glm::two_pi<float>();
            m.vertex(Vec3(0.5f * std::cos(theta), y, 0.5f * std::sin(theta)), n);
        }
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            if (y > 0.0f) {
                m.indices.insert(m.indices.end(), {centre, centre + 2 + s, centre + 1 + s});
            } else {
                m.indices.insert(m.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
            }
        }
    }
    return m;
}

MeshData makePlane() {
    MeshData m;
    const Vec3 n{0, 1, 0};
    for (const Vec2 c : {Vec2(-0.5f, -0.5f), Vec2(0.5f, -0.5f), Vec2(0.5f, 0.5f), Vec2(-0.5f, 0.5f)}) {
        m.vertex(Vec3(c.x, 0.0f, c.y), n);
    }
    m.quad(0, 1, 2, 3);
    return m;
}

struct Mesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizei count = 0;
    bool twoSided = false;
};

Mesh upload(const MeshData& data, bool twoSided = false) {
    Mesh mesh;
    mesh.twoSided = twoSided;
    mesh.count = static_cast<GLsizei>(data.indices.size());
    glGenVertexArrays(1, &mesh.vao);
    glBindVertexArray(mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &mesh.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    return mesh;
}

void release(Mesh& mesh) {
    glDeleteBuffers(1, &mesh.vbo);
    glDeleteBuffers(1, &mesh.ibo);
    glDeleteVertexArrays(1, &mesh.vao);
}

enum MeshKind { kBox, kSphere, kCylinder, kPlane, kMeshCount };

struct DrawItem {
    glm::mat4 model;
    glm::vec4 colour;
    MeshKind mesh;
    float depth;
    SurfaceShading shading = SurfaceShading::Plain;
    bool glow = false; // a hit effect: unlit, added on top of everything
};

struct TextTexture {
    GLuint texture = 0;
    int width = 0;
    int height = 0;
    std::uint64_t lastUsed = 0;
};

glm::mat4 trs(Vec3 position, const Quat& rotation, Vec3 scale) {
    return glm::scale(glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation), scale);
}

glm::vec4 applyTint(glm::vec4 colour, glm::vec4 tint) {
    return glm::vec4(glm::mix(Vec3(colour), Vec3(tint), tint.w), colour.w);
}

glm::vec4 greyed(glm::vec4 colour) {
    const float grey = 0.3f * colour.x + 0.59f * colour.y + 0.11f * colour.z;
    return glm::vec4(glm::mix(Vec3(colour), Vec3(grey * 0.6f + 0.2f), 0.75f), colour.w * 0.6f);
}

const GameObject* cameraObject(const World& world) {
    for (const GameObject* o : world.allObjects()) {
        if (o->camera() && o->activeInHierarchy()) {
            return o;
        }
    }
    return nullptr;
}

} // namespace

bool needsOwnInterstitial(World& world, const std::string& panelBehaviour) {
    if (!world.adverts().isShowing()) {
        return false;
    }
    for (const GameObject* o : world.allObjects()) {
        if (o->activeInHierarchy() && !panelBehaviour.empty() && o->behaviour(panelBehaviour)) {
            return false;
        }
    }
    return true;
}

struct Renderer::Impl {
    std::string fontPath;
    RenderEffects effects;
    // One scene program per surface shading, and the one in use.
    struct ScenePass {
        GLuint program = 0;
        GLint uModel = -1, uViewProjection = -1, uNormalMatrix = -1, uColour = -1, uToLight = -1,
              uLightColour = -1, uAmbient = -1, uTwoSided = -1, uEye = -1, uTime = -1, uFogColour = -1,
              uFogRange = -1, uDeepColour = -1, uGlow = -1;
    };
    ScenePass passes[kShadingCount];
    const ScenePass* pass = nullptr;
    GLuint overlayProgram = 0;
    GLuint backdropProgram = 0;
    Mesh meshes[kMeshCount];
    GLuint quadVao = 0;
    GLuint quadVbo = 0;
    std::map<int, TTF_Font*> fonts;
    std::unordered_map<std::string, TextTexture> texts;
    std::uint64_t frame = 0;
    BurstClock bursts;
    glm::mat4 viewProjection{1.0f}; // this frame's, for what the overlay pins to the world
    bool hasEye = false;
    ClearViewLean lean;
    double leanClock = -1.0; // the game time the lean last moved at
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> glows;
    std::vector<DrawItem> transparent;
    std::vector<ShadowCaster> casters;   // this frame's animated figures
    std::vector<ShadowSurface> surfaces; // and what they may stand on
    int figureDepth = 0;                 // > 0 while visiting a figure's parts
    DrawStats* stats = nullptr;
    const CueTable* cues = nullptr; // this frame's, from the draw options
    const FigureTellProbe* tells = nullptr;
    const BurstTellProbe* burstTell = nullptr;
    const std::vector<std::string>* turning = nullptr;
    std::string seenThrough;
    SkinnedRenderer skinned{&link}; // looks that name a model

    // Backdrop uniforms
    GLint bForward = -1, bRight = -1, bUp = -1, bShift = -1, bZenith = -1, bHorizon = -1, bDeep = -1;
    // Overlay uniforms
    GLint oRect = -1, oScreen = -1, oColour = -1, oRadius = -1, oTextured = -1, oTexture = -1;

    Vec2 screen{1.0f};
    float minTextPixels = 0.0f;
    const World* world = nullptr;
    ScaledScene scaledScene;
    FaceCulling culling;

    TTF_Font* font(int pixels) {
        pixels = std::clamp(pixels, 6, 256);
        auto it = fonts.find(pixels);
        if (it != fonts.end()) {
            return it->second;
        }
        TTF_Font* f = TTF_OpenFont(fontPath.c_str(), pixels);
        if (!f) {
            throw std::runtime_error("cannot open the font " + fontPath + ": " + TTF_GetError());
        }
        TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
        fonts[pixels] = f;
        return f;
    }

    const TextTexture* text(const std::string& content, int pixels, int wrapWidth, bool leftAligned = false) {
        if (content.empty()) {
            return nullptr;
        }
        const std::string key =
            std::to_string(pixels) + ":" + std::to_string(wrapWidth) + (leftAligned ? "L:" : ":") + content;
        auto it = texts.find(key);
        if (it != texts.end()) {
            it->second.lastUsed = frame;
            return &it->second;
        }
        TTF_Font* face = font(pixels);
        TTF_SetFontWrappedAlign(face, leftAligned ? TTF_WRAPPED_ALIGN_LEFT : TTF_WRAPPED_ALIGN_CENTER);
        SDL_Surface* rendered =
            TTF_RenderUTF8_Blended_Wrapped(face, content.c_str(), SDL_Color{255, 255, 255, 255},
                                           static_cast<Uint32>(std::max(0, wrapWidth)));
        if (!rendered) {
            return nullptr;
        }
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(rendered);
        if (!rgba) {
            return nullptr;
        }
        TextTexture t;
        t.width = rgba->w;
        t.height = rgba->h;
        t.lastUsed = frame;
        glGenTextures(1, &t.texture);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba->pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        SDL_FreeSurface(rgba);
        return &(texts[key] = t);
    }

    // Counters and dialogue change their text often: forget what has not been drawn for a while.
    void trimTexts() {
        if (texts.size() < 256) {
            return;
        }
        for (auto it = texts.begin(); it != texts.end();) {
            if (frame - it->second.lastUsed > 120) {
                glDeleteTextures(1, &it->second.texture);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }

    // --- the scene ----------------------------------------------------------

    void emit(const glm::mat4& model, glm::vec4 colour, MeshKind mesh, const glm::mat4& view,
              SurfaceShading shading = SurfaceShading::Plain) {
        const float depth = (view * model * glm::vec4(0, 0, 0, 1)).z;
        (colour.w < 0.999f ? transparent : opaque).push_back(DrawItem{model, colour, mesh, depth, shading});
        if (figureDepth == 0 && colour.w >= 0.999f && (mesh == kBox || mesh == kPlane) &&
            shading != SurfaceShading::Void) {
            surfaces.push_back(worldBoxOf(model, mesh));
        }
    }

    // The world box around a unit box or plane placed by `model`.
    static ShadowSurface worldBoxOf(const glm::mat4& model, MeshKind mesh) {
        const float height = mesh == kPlane ? 0.0f : 0.5f;
        ShadowSurface box{Vec3(std::numeric_limits<float>::max()),
                          Vec3(std::numeric_limits<float>::lowest())};
        for (const float x : {-0.5f, 0.5f}) {
            for (const float y : {-height, height}) {
                for (const float z : {-0.5f, 0.5f}) {
                    const Vec3 corner{model * glm::vec4(x, y, z, 1.0f)};
                    box.min = glm::min(box.min, corner);
                    box.max = glm::max(box.max, corner);
                }
            }
        }
        return box;
    }

    void emitLook(const Look& look, const glm::mat4& m, glm::vec4 colour, const glm::mat4& view) {
        const glm::mat4 at = glm::translate(m, look.center);
        const Vec3 size = look.size;
        const SurfaceShading shading = shadingOf(look.material);
        switch (look.shape) {
        case Look::Shape::Box:
            emit(glm::scale(at, size), colour, kBox, view, shading);
            break;
        case Look::Shape::Sphere:
            emit(glm::scale(at, size), colour, kSphere, view, shading);
            break;
        case Look::Shape::Cylinder:
            emit(glm::scale(at, size), colour, kCylinder, view, shading);
            break;
        case Look::Shape::Plane:
            emit(glm::scale(at, Vec3(size.x, 1.0f, size.z)), colour, kPlane, view, shading);
            break;
        case Look::Shape::Burst:
            break; // drawn by emitBurst, which knows its age
        case Look::Shape::Capsule: {
            // Round ends of the smaller width; the straight part takes what height is left.
            const float radius = 0.5f * std::min(size.x, size.z);
            const float height = std::max(size.y, 2.0f * radius);
            const float straight = height - 2.0f * radius;
            if (straight > 0.0f) {
                emit(glm::scale(at, Vec3(size.x, straight, size.z)), colour, kCylinder, view);
            }
            for (const float end : {-1.0f, 1.0f}) {
                emit(glm::scale(glm::translate(at, Vec3(0, end * 0.5f * straight, 0)),
                                Vec3(size.x, 2.0f * radius, size.z)),
                     colour, kSphere, view);
            }
            break;
        }
        }
    }

    // Arms held out to aim: one for the pistol, both for the shotgun. The guns themselves
    // are the game's own models, shown and hidden by the game.
    void emitAimPose(Weapon weapon, const glm::mat4& frame, const GameObject& object, const glm::mat4& view) {
        if (weapon == Weapon::None) {
            return;
        }
        float chest = 0.3f;
        float width = 0.6f;
        glm::vec4 sleeve{0.6f, 0.6f, 0.6f, 1.0f};
        if (const Look* look = object.look()) {
            const Vec3 scale = object.transform().localScale();
            chest = (look->center.y + 0.22f * look->size.y) * scale.y;
            width = look->size.x * scale.x;
            sleeve = glm::vec4(Vec3(look->color) * 0.75f, look->color.w);
        }
        const Vec3 arm{0.13f, 0.13f, 0.55f};
        if (weapon == Weapon::Pistol) {
            emit(glm::scale(glm::translate(frame, Vec3(0.45f * width, chest, 0.3f)), arm), sleeve, kBox,
                 view);
            return;
        }
        for (const float side : {-1.0f, 1.0f}) {
            const glm::mat4 shoulder = glm::translate(frame, Vec3(side * 0.45f * width, chest, 0.25f));
            const glm::mat4 inward = glm::rotate(shoulder, side * glm::radians(-18.0f), Vec3(0, 1, 0));
            emit(glm::scale(inward, arm), sleeve, kBox, view);
        }
    }

    // A hit effect: its flash and sparks at their age, upright whatever the object's turn.
    void emitBurst(const GameObject& object, const Look& look, const glm::mat4& model, double now) {
        const float age = bursts.ageOf(object, now);
        const Vec3 centre{model * glm::vec4(look.center, 1.0f)};
        const float spread = look.size.x * glm::length(Vec3(model[0]));
        const std::optional<BurstTell> tell = burstTell && *burstTell ? (*burstTell)(object) : std::nullopt;
        for (const Spark& spark : tell ? burstAt(age, spread, tell->colour, bursts.seedOf(object), tell->kind)
                                       : burstAt(age, spread, look.color, bursts.seedOf(object))) {
            const glm::mat4 at =
                glm::scale(glm::translate(glm::mat4(1.0f), centre + spark.position), Vec3(spark.size));
            glows.push_back(DrawItem{at, spark.colour, spark.isFlash ? kSphere : kBox, 0.0f,
                                     SurfaceShading::Plain, true});
        }
    }

    void visit(const GameObject& object, const glm::mat4& parent, glm::vec4 tint, const CueClock& clock,
               const CueTable* cues, const glm::mat4& view) {
        if (!object.activeSelf() || object.isDestroyed() || object.widget()) {
            return; // widgets live in the overlay
        }
        const Transform& t = object.transform();
        glm::mat4 frame = glm::translate(parent, t.localPosition()) * glm::mat4_cast(t.localRotation());
        if (turning && std::find(turning->begin(), turning->end(), object.tag()) != turning->end()) {
            frame = glm::rotate(frame,
                                static_cast<float>(std::fmod(clock.time, 8.0) / 8.0) * glm::two_pi<float>(),
                                Vec3(0, 1, 0));
        }
        const bool figure = object.animator() && object.look();
        float lying = 0.0f; // how far a figure lies down, for the shape of its shadow
        const std::optional<FigureTell> tell =
            object.animator() && tells && *tells ? (*tells)(object) : std::optional<FigureTell>();
        Animator drawnAnimator;
        const Animator* shownAnimator = object.animator();
        if (tell && !tell->drawnOff.empty()) {
            drawnAnimator = drawnWithBoolsOff(*shownAnimator, tell->drawnOff);
            shownAnimator = &drawnAnimator;
        }
        if (const Animator* animator = shownAnimator; animator && cues) {
            float height = 2.0f;
            float lyingLift = 0.25f;
            if (const Look* look = object.look()) {
                const Vec3 scale = glm::abs(t.localScale());
                height = look->size.y * scale.y;
                lyingLift = lyingLiftFor(look->center * scale, look->size * scale);
            } else if (const CharacterMover* mover = object.characterMover()) {
                height = mover->height;
                lyingLift = lyingLiftFor(mover->center,
                                         Vec3(2.0f * mover->radius, mover->height, 2.0f * mover->radius));
            }
            const CuePose pose = evaluateCues(*animator, *cues, clock, height, lyingLift);
            for (const ActiveCue& active : pose.active) {
                lying = active.cue == Cue::LieDown ? active.strength : lying;
            }
            if (const Look* look = object.look(); look && !look->model.empty()) {
                // A model shows its animator through its clips; of the cues only the hurt flash stays.
                if (const float hurt = cueStrength(*animator, *cues, Cue::HurtFlash, clock); hurt > tint.w) {
                    tint = glm::vec4(1.0f, 0.1f, 0.05f, 0.55f * hurt);
                }
            } else if (!pose.isRest()) {
                frame = glm::scale(glm::translate(frame, pose.offset) *
                                       glm::mat4_cast(quatFromEuler(pose.rotation)),
                                   pose.scale);
                if (pose.tint.w > tint.w) {
                    tint = pose.tint;
                }
                emitAimPose(pose.weapon, frame, object, view);
            }
        }
        if (tell && tell->flash.w > tint.w) {
            tint = tell->flash;
        }
        if (figure) {
            addShadowCaster(object, lying);
        }
        figureDepth += figure ? 1 : 0;
        const glm::mat4 model = glm::scale(frame, t.localScale());
        if (const Look* look = object.look()) {
            ++stats->objects;
            if (look->shape == Look::Shape::Burst) {
                emitBurst(object, *look, model, clock.time);
            } else if (look->model.empty() ||
                       !skinned.add(object, *look, model, tint, shownAnimator,
                                    !seenThrough.empty() && object.tag() == seenThrough)) {
                emitLook(*look, model, applyTint(look->color, tint), view);
            }
        }
        for (const GameObject* child : object.children()) {
            visit(*child, model, tint, clock, cues, view);
        }
        figureDepth -= figure ? 1 : 0;
    }

    // A figure lying on its back covers its height of floor behind its feet.
    void addShadowCaster(const GameObject& object, float lying) {
        const Transform& t = object.transform();
        const Vec3 size = object.look()->size * glm::abs(t.lossyScale());
        Vec3 feet = t.position();
        Vec3 back = -t.forward();
        back.y = 0.0f;
        if (glm::length(back) > 1e-4f) {
            feet += glm::normalize(back) * (0.5f * size.y * lying);
        }
        casters.push_back(
            ShadowCaster{feet, Vec2(size.x, glm::mix(size.z, size.y, lying)), t.eulerAngles().y});
    }

    void drawShadows(const glm::mat4& view) {
        const std::vector<BlobShadow> shadows = placeBlobShadows(casters, surfaces);
        stats->shadows = static_cast<int>(shadows.size());
        if (shadows.empty()) {
            return;
        }
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-2.0f, -2.0f);
        for (const BlobShadow& s : shadows) {
            const glm::mat4 model =
                glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), s.centre + Vec3(0.0f, 0.01f, 0.0f)),
                                       glm::radians(s.yaw), Vec3(0, 1, 0)),
                           Vec3(s.size.x, 1.0f, s.size.y));
            drawItem(DrawItem{model, glm::vec4(0, 0, 0, 0.5f * s.strength), kPlane,
                              (view * glm::vec4(s.centre, 1.0f)).z, SurfaceShading::BlobShadow});
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    void drawBackdrop(const DrawnView& eye, float aspect, const BackdropLook& look) {
        const float tanHalf = std::tan(glm::radians(eye.fieldOfView) * 0.5f);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glUseProgram(backdropProgram);
        glUniform3fv(bForward, 1, glm::value_ptr(eye.rotation * Vec3(0, 0, 1)));
        glUniform3fv(bRight, 1, glm::value_ptr(eye.rotation * Vec3(tanHalf * aspect, 0, 0)));
        glUniform3fv(bUp, 1, glm::value_ptr(eye.rotation * Vec3(0, tanHalf, 0)));
        glUniform2fv(bShift, 1, glm::value_ptr(eye.shift));
        glUniform3fv(bZenith, 1, glm::value_ptr(look.zenith));
        glUniform3fv(bHorizon, 1, glm::value_ptr(look.horizon));
        glUniform3fv(bDeep, 1, glm::value_ptr(look.deep));
        glBindVertexArray(quadVao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++stats->drawCalls;
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        pass = nullptr;
    }

    void usePass(SurfaceShading shading) {
        const ScenePass* wanted = &passes[static_cast<int>(shading)];
        if (pass != wanted) {
            pass = wanted;
            glUseProgram(pass->program);
        }
    }

    void drawItem(const DrawItem& item) {
        const Mesh& mesh = meshes[item.mesh];
        const glm::mat3 normal = glm::inverseTranspose(glm::mat3(item.model));
        usePass(item.shading);
        glUniformMatrix4fv(pass->uModel, 1, GL_FALSE, glm::value_ptr(item.model));
        glUniformMatrix3fv(pass->uNormalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
        glUniform4fv(pass->uColour, 1, glm::value_ptr(item.colour));
        glUniform1f(pass->uTwoSided, mesh.twoSided ? 1.0f : 0.0f);
        glUniform1f(pass->uGlow, item.glow ? 1.0f : 0.0f);
        glBindVertexArray(mesh.vao);
        glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
        ++stats->drawCalls;
    }

    // A follow camera's image leans clear of the thumbs (ClearViewLean), at the game's pace.
    glm::mat4 leanedClear(const World& world, const Camera& camera, const DrawOptions& options) {
        const double now = world.time().time();
        const float seconds = static_cast<float>(now - leanClock);
        leanClock = now;
        if (camera.keepWidth <= 0.0f || !options.watched) {
            lean.reset();
            return viewProjection;
        }
        lean.update(viewProjection, watchedPoints(world, options.watched),
                    thumbAreas(world, OverlayLayout::forWindow(screen)), seconds);
        return lean.applied(viewProjection);
    }

    void drawScene(World& world, const DrawOptions& options) {
        const GameObject* eye = cameraObject(world);
        const Camera camera = eye ? *eye->camera() : Camera{};
        glClearColor(camera.background.x, camera.background.y, camera.background.z, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        hasEye = false;
        bursts.prune();
        if (!eye) {
            return;
        }
        // The eye is drawn from where its framing puts it for this screen (CameraFraming).
        const float aspect = screen.x / std::max(screen.y, 1.0f);
        const EyePose shaken =
            shakenEye(eye->transform().position(), eye->transform().rotation(), options.shake);
        const DrawnView drawn = drawnViewFor(camera, shaken.position, shaken.rotation, aspect);
        const glm::mat4 view = glm::inverse(trs(drawn.eye, drawn.rotation, Vec3(1)));
        viewProjection = viewProjectionFor(camera, shaken.position, shaken.rotation, aspect);
        viewProjection = leanedClear(world, camera, options);
        hasEye = true;

        const BackdropLook backdrop = backdropFor(camera);

        opaque.clear();
        transparent.clear();
        glows.clear();
        casters.clear();
        surfaces.clear();
        const CueClock clock{world.time().frameCount(), world.time().time(), options.triggerFrames};
        skinned.begin(world.time().time(), world.assetsDir() + "/models", options.animationStates);
        for (const PoseHold& hold : options.poseHolds) {
            if (const GameObject* figure = hold.figure.get()) {
                skinned.holdPose(*figure, hold.seconds, hold.after);
            }
        }
        for (const GameObject* root : world.roots()) {
            visit(*root, glm::mat4(1.0f), glm::vec4(0.0f), clock, options.cues, view);
        }

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        const Vec3 toLight = glm::normalize(Vec3(-0.35f, 1.0f, -0.45f));
        for (const ScenePass& p : passes) {
            glUseProgram(p.program);
            glUniformMatrix4fv(p.uViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
            glUniform3fv(p.uToLight, 1, glm::value_ptr(toLight));
            glUniform3fv(p.uLightColour, 1, glm::value_ptr(backdrop.sun));
            glUniform3fv(p.uAmbient, 1, glm::value_ptr(backdrop.ambient));
            glUniform3fv(p.uEye, 1, glm::value_ptr(drawn.eye));
            glUniform1f(p.uTime, static_cast<float>(std::fmod(world.time().time(), 3600.0)));
            glUniform3fv(p.uFogColour, 1, glm::value_ptr(backdrop.horizon));
            glUniform2f(p.uFogRange, backdrop.fogStart, backdrop.fogEnd);
            glUniform3fv(p.uDeepColour, 1, glm::value_ptr(backdrop.deep));
        }
        pass = nullptr;
        // Grouped by shading, so each program is switched to once, in the order that hides most.
        std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
            return drawOrderOf(a.shading) < drawOrderOf(b.shading);
        });
        for (const DrawItem& item : opaque) {
            culling.before(item.model, !meshes[item.mesh].twoSided);
            drawItem(item);
        }
        culling.off();
        stats->drawCalls +=
            skinned.draw(viewProjection, SceneLight{toLight, backdrop.sun, backdrop.ambient, drawn.eye});
        pass = nullptr; // the figures left their own program bound
        if (effects.backdrop) {
            drawBackdrop(drawn, aspect, backdrop);
        }
        if (effects.shadows) {
            drawShadows(view);
        }
        if (!transparent.empty()) {
            std::sort(transparent.begin(), transparent.end(),
                      [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            for (const DrawItem& item : transparent) {
                drawItem(item);
            }
            glDepthMask(GL_TRUE);
        }
        if (!glows.empty()) {
            // A blow lands inside a body or behind an arm: its flash shows through.
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            for (const DrawItem& item : glows) {
                drawItem(item);
            }
            glEnable(GL_DEPTH_TEST);
        }
        glBindVertexArray(0);
    }

    // --- the overlay ----------------------------------------------------------

    void panel(Vec2 min, Vec2 size, glm::vec4 colour, float radius) {
        if (colour.w <= 0.0f || size.x <= 0.0f || size.y <= 0.0f) {
            return;
        }
        glUniform4f(oRect, min.x, min.y, size.x, size.y);
        glUniform4fv(oColour, 1, glm::value_ptr(colour));
        glUniform1f(oRadius, radius);
        glUniform1f(oTextured, 0.0f);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++stats->drawCalls;
    }

    enum class Align { Centre, Left, TopLeft };

    // Centred and top-left text wraps at the rectangle's width; `fit` shrinks the
    // font until the wrapped lines fit its height too, so text never spills out.
    void label(const std::string& content, float fontPixels, glm::vec4 colour, Vec2 min, Vec2 size,
               Align align, bool fit = false, bool outlined = false) {
        const int floor = static_cast<int>(std::ceil(minTextPixels));
        auto pixels = std::max(static_cast<int>(std::lround(fontPixels)), floor);
        if (content.empty() || pixels < 4 || colour.w <= 0.0f) {
            return;
        }
        const bool wraps = align != Align::Left;
        const int wrap = wraps ? std::max(0, static_cast<int>(size.x)) : 0;
        const TextTexture* t = text(content, pixels, wrap, align == Align::TopLeft);
        const int smallest = std::max({4, pixels * 2 / 5, floor});
        while (fit && t && static_cast<float>(t->height) > size.y && pixels > smallest) {
            pixels = std::max(smallest, pixels * 9 / 10);
            t = text(content, pixels, wrap, align == Align::TopLeft);
        }
        if (!t) {
            return;
        }
        const Vec2 textSize{static_cast<float>(t->width), static_cast<float>(t->height)};
        Vec2 at{std::round(min.x + (size.x - textSize.x) * 0.5f),
                std::round(min.y + (size.y - textSize.y) * 0.5f)};
        if (align != Align::Centre) {
            at.x = std::round(min.x);
        }
        if (align == Align::TopLeft) {
            at.y = std::round(min.y + size.y - textSize.y);
        }
        stats->smallestText = stats->smallestText == 0 ? pixels : std::min(stats->smallestText, pixels);
        glBindTexture(GL_TEXTURE_2D, t->texture);
        glUniform1f(oTextured, 1.0f);
        if (outlined) {
            // The glyphs drawn dark around themselves first: light text then stands at least
            // 4.5:1 against its outline, whatever the sky behind it.
            const float reach = std::max(1.0f, std::round(static_cast<float>(pixels) / 14.0f));
            const glm::vec4 dark{0.02f, 0.02f, 0.04f, 0.9f * colour.w};
            glUniform4fv(oColour, 1, glm::value_ptr(dark));
            for (const Vec2 step : {Vec2(-1, 0), Vec2(1, 0), Vec2(0, -1), Vec2(0, 1), Vec2(-1, -1),
                                    Vec2(1, 1), Vec2(-1, 1), Vec2(1, -1)}) {
                const Vec2 shifted = at + step * reach;
                glUniform4f(oRect, shifted.x, shifted.y, textSize.x, textSize.y);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
                ++stats->drawCalls;
            }
        }
        glUniform4f(oRect, at.x, at.y, textSize.x, textSize.y);
        glUniform4fv(oColour, 1, glm::value_ptr(colour));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++stats->drawCalls;
    }

    // A panel whose animator has the cue that opens it slides in from the screen
    // edge its anchor points at, and away again; its children ride along.
    Vec2 slideOffset(const GameObject& object, const OverlayLayout& layout, const CueClock& clock) {
        Vec2 offset{0.0f};
        for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
            const Animator* animator = o->animator();
            if (!animator || !o->widget()) {
                continue;
            }
            const float open = cues ? cueStrength(*animator, *cues, Cue::Open, clock) : 1.0f;
            if (open < 0.0f || open >= 1.0f) {
                continue;
            }
            const OverlayRect rect = displayedRect(*o, layout);
            const Vec2 anchor = o->widget()->anchor;
            Vec2 away{0.0f, -rect.max().y}; // out past the bottom edge
            if (anchor.y > 0.5f) {
                away = {0.0f, layout.logical.y - rect.min().y};
            } else if (anchor.y == 0.5f && anchor.x < 0.5f) {
                away = {-rect.max().x, 0.0f};
            } else if (anchor.y == 0.5f && anchor.x > 0.5f) {
                away = {layout.logical.x - rect.min().x, 0.0f};
            }
            // A little past the edge: drop shadows and children at the rim leave with it.
            const float length = glm::length(away);
            if (length > 0.0f) {
                away += away / length * 12.0f;
            }
            offset += away * (1.0f - open);
        }
        return offset;
    }

    // Text on a panel of its own (an image or button it sits in) reads already; free-standing
    // text sits over the scene.
    static bool onPlate(const GameObject& object) {
        for (const GameObject* up = object.parent(); up; up = up->parent()) {
            const Widget* w = up->widget();
            if (w && w->kind != Widget::Kind::Canvas && w->kind != Widget::Kind::Text && w->color.w >= 0.6f) {
                return true;
            }
        }
        return false;
    }

    void drawWidget(const GameObject& object, const OverlayLayout& layout, const GameObject* knob,
                    const CueClock& clock) {
        const Widget& w = *object.widget();
        OverlayRect rect = displayedRect(object, layout);
        rect.centre += slideOffset(object, layout, clock);
        const float s = layout.scale;
        const Vec2 min = rect.min() * s;
        const Vec2 size = rect.half * 2.0f * s;
        const float font = w.fontSize * s;
        ++stats->widgets;
        switch (w.kind) {
        case Widget::Kind::Canvas:
            return;
        case Widget::Kind::Text:
            label(w.text, font, glm::vec4(Vec3(w.textColor), w.textColor.w * w.color.w), min, size,
                  w.textAlign == Widget::TextAlign::TopLeft ? Align::TopLeft : Align::Centre, true,
                  !onPlate(object));
            return;
        case Widget::Kind::Image: {
            bool round = &object == knob;
            if (knob && !round && !w.raycastTarget && object.parent() == knob->parent()) {
                // The stick's base: the image under the knob's resting place.
                round = rect.contains(displayedRect(*knob, layout).centre);
            }
            panel(min, size, w.color, round ? 1e6f : (w.stretch ? 0.0f : 6.0f * s));
            label(w.text, font, w.textColor, min, size, Align::Centre);
            return;
        }
        case Widget::Kind::Button: {
            const glm::vec4 colour = w.interactable ? w.color : greyed(w.color);
            if (w.interactable && world->isPressed(object)) {
                // Held: pressed in, where its shadow was, and darker.
                const Vec2 in = min + Vec2(0.0f, -3.0f * s);
                panel(in, size, glm::vec4(Vec3(colour) * 0.72f, colour.w), 10.0f * s);
                label(w.text, font, w.textColor, in, size, Align::Centre);
                return;
            }
            panel(min + Vec2(0.0f, -3.0f * s), size, glm::vec4(0, 0, 0, 0.25f * colour.w), 10.0f * s);
            panel(min, size, colour, 10.0f * s);
            glm::vec4 textColour = w.textColor;
            if (!w.interactable) {
                textColour.w *= 0.5f;
            }
            label(w.text, font, textColour, min, size, Align::Centre);
            return;
        }
        case Widget::Kind::Toggle: {
            // A switch as tall as the widget, twice as wide, at its left; the text beside it.
            const float h = size.y;
            const Vec2 track{std::min(size.x, 2.0f * h), h};
            const glm::vec4 on = w.interactable ? w.color : greyed(w.color);
            const glm::vec4 off{0.35f, 0.35f, 0.38f, 0.9f};
            panel(min, track, w.isOn() ? on : off, h * 0.5f);
            const float knobSize = h * 0.8f;
            const float x = w.isOn() ? min.x + track.x - h * 0.1f - knobSize : min.x + h * 0.1f;
            panel(Vec2(x, min.y + h * 0.1f), Vec2(knobSize), glm::vec4(0.97f, 0.97f, 0.97f, 1.0f), knobSize);
            label(w.text, font, w.textColor, Vec2(min.x + track.x + 10.0f * s, min.y), Vec2(size.x, size.y),
                  Align::Left);
            return;
        }
        case Widget::Kind::Slider: {
            const float range = w.maxValue - w.minValue;
            const float t = range != 0.0f ? std::clamp((w.value() - w.minValue) / range, 0.0f, 1.0f) : 0.0f;
            if (!w.interactable) {
                // Nobody drags it: a gauge (health), a framed bar filled up to its value, no handle.
                const float border = std::max(1.0f, 2.0f * s);
                panel(min, size, glm::vec4(0.05f, 0.05f, 0.06f, 0.85f), 3.0f * s);
                const Vec2 inner = size - Vec2(2.0f * border);
                panel(min + Vec2(border), inner, glm::vec4(0.25f, 0.08f, 0.08f, 0.9f), 2.0f * s);
                panel(min + Vec2(border), Vec2(inner.x * t, inner.y), w.color, 2.0f * s);
                // A lighter upper band reads as a filled tube rather than a track.
                panel(min + Vec2(border, border + inner.y * 0.55f), Vec2(inner.x * t, inner.y * 0.3f),
                      glm::vec4(glm::mix(Vec3(w.color), Vec3(1.0f), 0.35f), 0.5f * w.color.w), 1.0f * s);
                return;
            }
            const float barHeight = std::min(size.y, 14.0f * s);
            const Vec2 barMin{min.x, min.y + (size.y - barHeight) * 0.5f};
            const glm::vec4 fill = w.interactable ? w.color : greyed(w.color);
            panel(barMin, Vec2(size.x, barHeight), glm::vec4(0.15f, 0.15f, 0.18f, 0.8f), barHeight * 0.5f);
            panel(barMin, Vec2(size.x * t, barHeight), fill, barHeight * 0.5f);
            const float handle = std::min(size.y, 28.0f * s);
            panel(Vec2(min.x + size.x * t - handle * 0.5f, min.y + (size.y - handle) * 0.5f), Vec2(handle),
                  glm::vec4(0.97f, 0.97f, 0.97f, 1.0f), handle);
            return;
        }
        }
    }

    // Under the HUD: a framed bar over each hurt character, green when full to red when low.
    void drawWorldBars(World& world, const OverlayLayout& layout, const DrawOptions& options) {
        for (const WorldBar& bar :
             worldBars(world, viewProjection, screen, layout.scale, options.healthBar)) {
            const float border = std::max(1.0f, 1.5f * layout.scale);
            const glm::vec4 fill =
                bar.share > 0.5f ? glm::mix(glm::vec4(0.95f, 0.8f, 0.15f, 1.0f),
                                            glm::vec4(0.3f, 0.85f, 0.3f, 1.0f), (bar.share - 0.5f) * 2.0f)
                                 : glm::mix(glm::vec4(0.9f, 0.2f, 0.15f, 1.0f),
                                            glm::vec4(0.95f, 0.8f, 0.15f, 1.0f), bar.share * 2.0f);
            panel(bar.min, bar.size, glm::vec4(0.05f, 0.05f, 0.06f, 0.85f), 2.0f * layout.scale);
            const Vec2 inner = bar.size - Vec2(2.0f * border);
            panel(bar.min + Vec2(border), Vec2(inner.x * bar.share, inner.y), fill, 1.0f * layout.scale);
        }
    }

    void drawOverlay(World& world, const DrawOptions& options) {
        const OverlayLayout layout = OverlayLayout::forWindow(screen);
        const CueClock clock{world.time().frameCount(), world.time().time(), options.triggerFrames};
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(overlayProgram);
        glUniform2f(oScreen, screen.x, screen.y);
        glUniform1i(oTexture, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(quadVao);

        const std::vector<GameObject*> objects = world.allObjects();
        const GameObject* knob = nullptr;
        for (const GameObject* o : objects) {
            if (o->widget() && o->activeInHierarchy() && !options.stickBehaviour.empty() &&
                o->behaviour(options.stickBehaviour)) {
                knob = o;
                break;
            }
        }
        if (hasEye) {
            drawWorldBars(world, layout, options);
        }
        for (const GameObject* o : objects) {
            if (o->widget() && o->activeInHierarchy() && canvasShown(*o)) {
                drawWidget(*o, layout, knob, clock);
            }
        }
        if (needsOwnInterstitial(world, options.advertPanelBehaviour)) {
            stats->ownInterstitial = true;
            panel(Vec2(0.0f), screen, glm::vec4(0.06f, 0.07f, 0.1f, 0.97f), 0.0f);
            const float s = layout.scale;
            label("Advertisement", 56.0f * s, glm::vec4(0.95f, 0.95f, 0.95f, 1.0f),
                  Vec2(0.0f, screen.y * 0.5f), Vec2(screen.x, 80.0f * s), Align::Centre);
            label("Tap or click to close", 28.0f * s, glm::vec4(0.7f, 0.7f, 0.75f, 1.0f),
                  Vec2(0.0f, screen.y * 0.5f - 90.0f * s), Vec2(screen.x, 60.0f * s), Align::Centre);
        }
        drawMeter(layout, options.meter);
        glBindVertexArray(0);
        glDisable(GL_BLEND);
    }

    // Top centre, clear of the HUD's corners and the pause button, on a dark plate.
    void drawMeter(const OverlayLayout& layout, const std::vector<std::string>& lines) {
        if (lines.empty()) {
            return;
        }
        // The plate fits the widest line at the size it is drawn, which a small screen's
        // text floor may raise above the layout's.
        const float s = layout.scale;
        const float fontPixels = std::max(22.0f * s, std::ceil(minTextPixels));
        const float lineHeight = fontPixels * 1.36f;
        const float margin = 0.5f * fontPixels;
        float widest = 0.0f;
        for (const std::string& line : lines) {
            if (const TextTexture* t = text(line, static_cast<int>(std::lround(fontPixels)), 0)) {
                widest = std::max(widest, static_cast<float>(t->width));
            }
        }
        const Vec2 size(widest + 2.0f * margin, lineHeight * static_cast<float>(lines.size()) + margin);
        const Vec2 min((screen.x - size.x) * 0.5f, screen.y - size.y - 8.0f * s);
        panel(min, size, glm::vec4(0.0f, 0.0f, 0.0f, 0.72f), 6.0f * s);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const float top = min.y + size.y - 0.5f * margin - lineHeight * static_cast<float>(i + 1);
            label(lines[i], fontPixels, glm::vec4(0.85f, 1.0f, 0.85f, 1.0f), Vec2(min.x + margin, top),
                  Vec2(widest, lineHeight), Align::Left);
        }
    }
};

const char* Renderer::defaultFontPath() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

Renderer::Renderer(const std::string& fontPath, RenderEffects effects) : impl_(std::make_unique<Impl>()) {
    if (!std::filesystem::exists(fontPath)) {
        throw std::runtime_error(
            "the font " + fontPath +
            " is missing (install Debian's fonts-dejavu-core, or set FISTFALL_FONT to a .ttf)");
    }
    if (!TTF_WasInit() && TTF_Init() != 0) {
        throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    }
    Impl& d = *impl_;
    d.fontPath = fontPath;
    d.effects = effects;
    d.font(24); // fails now rather than mid-game when the file is no font

    for (int i = 0; i < kShadingCount; ++i) {
        Impl::ScenePass& p = d.passes[i];
        p.program = link(kSceneVertex, sceneFragmentShader(static_cast<SurfaceShading>(i), effects).c_str());
        p.uModel = glGetUniformLocation(p.program, "uModel");
        p.uViewProjection = glGetUniformLocation(p.program, "uViewProjection");
        p.uNormalMatrix = glGetUniformLocation(p.program, "uNormalMatrix");
        p.uColour = glGetUniformLocation(p.program, "uColour");
        p.uToLight = glGetUniformLocation(p.program, "uToLight");
        p.uLightColour = glGetUniformLocation(p.program, "uLightColour");
        p.uAmbient = glGetUniformLocation(p.program, "uAmbient");
        p.uTwoSided = glGetUniformLocation(p.program, "uTwoSided");
        p.uEye = glGetUniformLocation(p.program, "uEye");
        p.uTime = glGetUniformLocation(p.program, "uTime");
        p.uFogColour = glGetUniformLocation(p.program, "uFogColour");
        p.uFogRange = glGetUniformLocation(p.program, "uFogRange");
        p.uDeepColour = glGetUniformLocation(p.program, "uDeepColour");
        p.uGlow = glGetUniformLocation(p.program, "uGlow");
    }

    d.backdropProgram = link(backdropVertexShader(), backdropFragmentShader());
    d.bForward = glGetUniformLocation(d.backdropProgram, "uForward");
    d.bRight = glGetUniformLocation(d.backdropProgram, "uRight");
    d.bUp = glGetUniformLocation(d.backdropProgram, "uUp");
    d.bShift = glGetUniformLocation(d.backdropProgram, "uShift");
    d.bZenith = glGetUniformLocation(d.backdropProgram, "uZenith");
    d.bHorizon = glGetUniformLocation(d.backdropProgram, "uHorizon");
    d.bDeep = glGetUniformLocation(d.backdropProgram, "uDeep");

    d.overlayProgram = link(kOverlayVertex, kOverlayFragment);
    d.oRect = glGetUniformLocation(d.overlayProgram, "uRect");
    d.oScreen = glGetUniformLocation(d.overlayProgram, "uScreen");
    d.oColour = glGetUniformLocation(d.overlayProgram, "uColour");
    d.oRadius = glGetUniformLocation(d.overlayProgram, "uRadius");
    d.oTextured = glGetUniformLocation(d.overlayProgram, "uTextured");
    d.oTexture = glGetUniformLocation(d.overlayProgram, "uTexture");

    d.meshes[kBox] = upload(makeBox());
    d.meshes[kSphere] = upload(makeSphere(14, 24));
    d.meshes[kCylinder] = upload(makeCylinder(24));
    d.meshes[kPlane] = upload(makePlane(), true);

    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &d.quadVao);
    glBindVertexArray(d.quadVao);
    glGenBuffers(1, &d.quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, d.quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
}

Renderer::~Renderer() {
    Impl& d = *impl_;
    for (auto& [key, t] : d.texts) {
        glDeleteTextures(1, &t.texture);
    }
    for (auto& [pixels, f] : d.fonts) {
        TTF_CloseFont(f);
    }
    for (Mesh& m : d.meshes) {
        release(m);
    }
    glDeleteBuffers(1, &d.quadVbo);
    glDeleteVertexArrays(1, &d.quadVao);
    for (const Impl::ScenePass& p : d.passes) {
        glDeleteProgram(p.program);
    }
    glDeleteProgram(d.backdropProgram);
    glDeleteProgram(d.overlayProgram);
}

void Renderer::draw(World& world, Vec2 size, const DrawOptions& options) {
    Impl& d = *impl_;
    stats_ = DrawStats{};
    d.stats = &stats_;
    d.cues = options.cues;
    d.tells = &options.figureTell;
    d.burstTell = &options.burstTell;
    d.turning = &options.turningTags;
    d.seenThrough = options.seenThroughTag;
    d.screen = glm::max(size, Vec2(1.0f));
    d.minTextPixels = options.minTextPixels;
    d.world = &world;
    ++d.frame;
    glViewport(0, 0, static_cast<GLsizei>(d.screen.x), static_cast<GLsizei>(d.screen.y));
    if (options.sceneScale < 1.0f) {
        GLint target = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
        const Vec2 full = d.screen;
        d.screen = d.scaledScene.begin(full, options.sceneScale);
        d.drawScene(world, options);
        d.scaledScene.end(static_cast<unsigned>(target), full);
        d.screen = full;
    } else {
        d.drawScene(world, options);
    }
    d.drawOverlay(world, options);
    d.trimTexts();
}

OffscreenTarget::OffscreenTarget(int width, int height) : width_(width), height_(height) {
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        throw std::runtime_error("cannot make an offscreen framebuffer of " + std::to_string(width) + "x" +
                                 std::to_string(height));
    }
}

OffscreenTarget::~OffscreenTarget() {
    glDeleteRenderbuffers(1, &depth_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteFramebuffers(1, &framebuffer_);
}

void OffscreenTarget::bind() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

std::vector<std::uint8_t> OffscreenTarget::readRgb() {
    bind();
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3);
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* src = rgba.data() + static_cast<std::size_t>(height_ - 1 - y) * width_ * 4;
        std::uint8_t* dst = rgb.data() + static_cast<std::size_t>(y) * width_ * 3;
        for (int x = 0; x < width_; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return rgb;
}

} // namespace platform::desktop
